/*
 * Parses the arguments and takes the first path that applies: help, version, a usage error, undo,
 * or a replacement run. For a run it settles the list of pairs, checks them unless they go by
 * position, turns folders into the workbooks in them and hands both lists to BatchRun, whose
 * result becomes the exit code. A usage error or a pair that fails the check ends with 2, before
 * any workbook is looked for.
 */
#include "batchrun.h"
#include "commandline.h"
#include "messagelanguage.h"
#include "pairmatcher.h"
#include "pairsfile.h"
#include "platform/os.h"
#include "undobackups.h"
#include "workbookscan.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <cstdio>
#include <cstdlib>

namespace {

// The workers write one diagnostic line per pair; on a terminal that would bury the results.
void quietDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Warnings and worse still get through, as bare lines without Qt's own formatting.
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    wb::platform::writeText(stderr, message + u'\n');
}

int usageError(const QString &message)
{
    wb::platform::writeText(stderr, QStringLiteral("velmoexcel-cli: ") + message + QStringLiteral("\n\n")
                                        + CommandLine::usage());
    return 2;
}

// Restored paths go to stdout and the lines about what was left alone to stderr; an error ends the
// undo before either list is printed.
int undoRun(const QString &directory)
{
    const UndoBackups::Result result = UndoBackups::run(directory);
    if (!result.error.isEmpty()) {
        wb::platform::writeText(stderr, result.error + u'\n');
        return 1;
    }
    for (const QString &path : result.restored)
        wb::platform::writeText(stdout, QCoreApplication::translate("Cli", "%1: restored")
                                            .arg(QDir::toNativeSeparators(path)) + u'\n');
    for (const QString &line : result.leftAlone)
        wb::platform::writeText(stderr, line + u'\n');
    return result.ok() ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Has to come before any message is built: a text is translated at the moment translate is
    // called, so an earlier one would stay as written in the source.
    MessageLanguage::install(MessageLanguage::fromEnvironment());
    // True when the variable is unset or empty; any other value, even 0, keeps the debug lines.
    if (qEnvironmentVariableIsEmpty("VELMOEXCEL_DEBUG")) {
        qInstallMessageHandler(quietDebug);
        // Also tells the workers not to build the lines that would be dropped.
        QLoggingCategory::defaultCategory()->setEnabled(QtDebugMsg, false);
    }

    const CommandLine commandLine = CommandLine::parse(app.arguments());
    // Looked at before the error, so help is printed even when parse reports one as well.
    if (commandLine.help) {
        wb::platform::writeText(stdout, CommandLine::usage());
        return 0;
    }
    if (commandLine.version) {
        std::printf("velmoexcel-cli %s\n", VELMOEXCEL_VERSION);
        return 0;
    }
    if (!commandLine.error.isEmpty())
        return usageError(commandLine.error);

    if (!commandLine.undoDir.isEmpty())
        return undoRun(commandLine.undoDir);

    QVector<ReplacePair> pairs = commandLine.pairs;
    if (!commandLine.pairsFile.isEmpty()) {
        const QFileInfo info(commandLine.pairsFile);
        if (info.isDir())
            return usageError(QCoreApplication::translate("Cli", "pairs file %1 is a folder").arg(commandLine.pairsFile));
        const PairsFile file = PairsFile::load(commandLine.pairsFile);
        if (!file.error.isEmpty())
            return usageError(QCoreApplication::translate("Cli", "pairs file %1: %2").arg(commandLine.pairsFile, file.error));
        // Pairs from a file replace those from --pair instead of joining them, which lets origin
        // below name one source for every index.
        pairs = file.pairs;
    }
    if (!commandLine.byPosition) {
        // Where a pair came from, for the messages: its line or its --pair.
        const auto origin = [&](int pair) {
            return commandLine.pairsFile.isEmpty()
                ? QCoreApplication::translate("Cli", "--pair %1").arg(pair + 1)
                : QCoreApplication::translate("Cli", "pairs file %1 line %2").arg(commandLine.pairsFile, QString::number(pair + 1));
        };
        if (const auto problem = PairMatcher::check(pairs, commandLine.options)) {
            wb::platform::writeText(stderr, QStringLiteral("velmoexcel-cli: ")
                                                + QCoreApplication::translate("Cli", "%1: %2")
                                                      .arg(origin(problem->pair), problem->message) + u'\n');
            return 2;
        }
        // Only a note: the pairs stay in the list, so indexes keep matching lines.
        for (const int pair : PairMatcher::ignoredPairs(pairs, commandLine.options))
            wb::platform::writeText(stderr, QStringLiteral("velmoexcel-cli: ")
                                                + QCoreApplication::translate("Cli", "%1: an empty find text never matches part of a cell; ignored")
                                                      .arg(origin(pair)) + u'\n');
    }
    // A folder stands for the workbooks in it.
    CommandLine expanded = commandLine;
    expanded.workbooks.clear();
    // Order is kept, with a folder's workbooks standing where the folder was given: a.xlsx and a
    // folder of three make four entries. A path that does not exist is no folder either and goes
    // on as given.
    for (const QString &given : commandLine.workbooks) {
        if (!QFileInfo(given).isDir()) {
            expanded.workbooks << given;
            continue;
        }
        // The scan adds to the shared list, so only growth shows that this folder held a workbook.
        const int before = expanded.workbooks.size();
        workbookscan::scan(given, commandLine.recursive, workbookscan::Names::AnyWorkbook, &expanded.workbooks);
        if (expanded.workbooks.size() == before)
            wb::platform::writeText(stderr, QStringLiteral("velmoexcel-cli: ")
                                                + QCoreApplication::translate("Cli", "no workbook in folder %1")
                                                      .arg(QDir::toNativeSeparators(given)) + u'\n');
    }
    if (expanded.workbooks.isEmpty())
        return 0;
    // The pairs go in separately because expanded.pairs still holds just those from --pair.
    BatchRun run(expanded, pairs);
    const int code = run.exec();
    // Every workbook and report is written and synced: what is left is freeing memory the
    // system takes back anyway (10,000 pairs are 20,000 texts, a report a million changes).
    std::fflush(stdout);
    // _Exit runs no destructors and need not write out stdio buffers, so both streams are flushed
    // by hand first.
    std::fflush(stderr);
    std::_Exit(code);
}
