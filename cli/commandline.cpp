/*
 * Turns the argument list into a CommandLine value and supplies the help text. parse() walks the
 * arguments once, an option taking its values by moving the index on, and checks combinations only
 * after the walk, so the order of the options does not matter to those checks. Trouble is handed
 * back as text in the error field, not printed: the walk stops at its first problem, and the
 * checks afterwards leave at most one message.
 */
#include "commandline.h"

#include "platform/os.h"

// Each piece ends its own line, and the single newlines between tr() calls make the blank lines
// between paragraphs. Option descriptions start after 22 characters, continuation lines included,
// so a new entry should keep to that indentation.
QString CommandLine::usage()
{
    // One message per paragraph and per option, so that a new option is one new entry for the
    // translator, not a changed page.
    return tr("Usage: velmoexcel-cli [--by-position] [--all-sheets] [--part] [--ignore-case] [--ignore-width]\n"
              "                      [--regex] (--pairs FILE | --pair FIND REPLACEMENT ...)\n"
              "                      [--dry-run] [--backup DIR] [--report FILE] [--jobs N] [--recursive]\n"
              "                      (WORKBOOK | FOLDER)...\n"
              "       velmoexcel-cli --undo DIR\n")
        + QLatin1Char('\n') + tr("Replaces texts on the active sheet of each workbook and saves it in place.\n")
        + QLatin1Char('\n')
        + tr("  --pairs FILE        pairs from a text file: one a line, find text TAB replacement;\n"
             "                      \\\\ \\t \\n \\r stand for backslash, tab, newline, carriage return;\n"
             "                      UTF-8, UTF-16 with a byte order mark, or the system's encoding\n")
        + tr("  --pair FIND REPL    one pair; repeat for more (pairs apply in the order given)\n")
        + tr("  --by-position       FIND is a cell reference such as B3 (default: a cell matches\n"
             "                      when its whole text equals FIND, case-sensitively)\n"
             "                      or a sheet and cell such as Sheet2!B3 or 'My Sheet'!B3\n")
        + tr("  --all-sheets        every worksheet of each workbook, hidden ones included\n")
        + tr("  --part              replace every occurrence of FIND inside a cell's text\n")
        + tr("  --ignore-case       compare regardless of case (Unicode case folding)\n")
        + tr("  --ignore-width      full-width letters, digits, signs and spaces equal ASCII ones\n")
        + tr("  --regex             FIND is a regular expression; \\0..\\9 in REPLACEMENT stand\n"
             "                      for the match and its groups, \\\\ for a backslash\n"
             "                      (--part, --ignore-case, --ignore-width and --regex compare\n"
             "                      cell texts, so they do not combine with --by-position)\n")
        + tr("  --dry-run           count what would change, write nothing\n")
        + tr("  --backup DIR        before saving a workbook, copy its original into DIR (created if\n"
             "                      missing) and list it in DIR/manifest.tsv; a workbook whose\n"
             "                      original cannot be copied is not saved\n")
        + tr("  --report FILE       write every change (with --dry-run: every change that would be\n"
             "                      made) to FILE as CSV (UTF-8 with BOM): workbook, sheet, cell,\n"
             "                      before, after, status (changed, would change, refused, failed,\n"
             "                      skipped); written at the end of the run\n")
        + tr("  --undo DIR          put back the originals kept in DIR by --backup, for every\n"
             "                      workbook that has not changed since; the others are named\n")
        + tr("  --jobs N            work on at most N workbooks at once (default: one per core)\n")
        + tr("  FOLDER              the workbooks in the folder (.xls, .xlsx, .xlsm, and XML Spreadsheet\n"
             "                      2003 files named .xml), in name order; owner and lock files of\n"
             "                      other programs (~$name.xlsx, .~lock.name.xlsx#) are left out\n")
        + tr("  --recursive         with a FOLDER: the workbooks of its subfolders too\n")
        + tr("  --version           print the version and exit\n")
        + tr("  -h, --help          show this text\n")
        + QLatin1Char('\n')
        + tr("Prints one line per workbook (path and cells changed); failures go to stderr.\n"
             "Exit status: 0 all done, 1 some workbook failed, 2 usage error.\n");
}

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine cl;
    bool optionsEnded = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        // Tells whether count values follow the current option, and sets the error if not. It
        // reads i by reference, so it is called before i moves on. For prog --pair A, i is 1 and
        // the size 3: 1 + 2 < 3 fails and the message asks for 2 arguments.
        const auto need = [&](int count) {
            if (i + count < arguments.size())
                return true;
            cl.error = count == 1 ? tr("%1 needs 1 argument").arg(arg) : tr("%1 needs %2 arguments").arg(arg).arg(count);
            return false;
        };
        // Tested before the option names: after -- everything is a workbook, even a name such as
        // -x.xlsx or a second --, and a lone dash counts as a name as well.
        if (optionsEnded || !arg.startsWith(u'-') || arg == QLatin1String("-")) {
            cl.workbooks << wb::platform::expandWildcards(arg);
        } else if (arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            cl.help = true;
        } else if (arg == QLatin1String("--version")) {
            cl.version = true;
        } else if (arg == QLatin1String("--by-position")) {
            cl.byPosition = true;
        } else if (arg == QLatin1String("--all-sheets")) {
            cl.options.scope = ReplaceOptions::Scope::Workbook;
        } else if (arg == QLatin1String("--part")) {
            cl.options.partOfCell = true;
        } else if (arg == QLatin1String("--ignore-case")) {
            cl.options.ignoreCase = true;
        } else if (arg == QLatin1String("--ignore-width")) {
            cl.options.ignoreWidth = true;
        } else if (arg == QLatin1String("--regex")) {
            cl.options.regex = true;
        } else if (arg == QLatin1String("--recursive")) {
            cl.recursive = true;
        } else if (arg == QLatin1String("--dry-run")) {
            cl.dryRun = true;
        } else if (arg == QLatin1String("--jobs")) {
            if (!need(1))
                return cl;
            bool ok = false;
            cl.jobs = arguments.at(++i).toInt(&ok);
            // toInt clears ok for text that is no whole number; 0 and negative numbers do parse
            // and are caught by the second test.
            if (!ok || cl.jobs < 1) {
                cl.error = tr("--jobs needs a whole number of at least 1");
                return cl;
            }
        } else if (arg == QLatin1String("--backup") || arg == QLatin1String("--undo")
                   || arg == QLatin1String("--report")) {
            if (!need(1))
                return cl;
            const bool report = arg == QLatin1String("--report");
            // Refers to the field the option fills, so the three options share one emptiness test.
            // Given twice, the later value replaces the earlier.
            QString &name = report ? cl.reportFile : arg == QLatin1String("--backup") ? cl.backupDir : cl.undoDir;
            name = arguments.at(++i);
            // An empty name is refused at once because emptiness of these fields is how the checks
            // below, and BatchRun, see that an option was not given.
            if (name.isEmpty()) {
                cl.error = report ? tr("%1 needs a file name").arg(arg) : tr("%1 needs a folder").arg(arg);
                return cl;
            }
        } else if (arg == QLatin1String("--pairs")) {
            if (!need(1))
                return cl;
            if (!cl.pairsFile.isEmpty()) {
                cl.error = tr("--pairs may be given once");
                return cl;
            }
            cl.pairsFile = arguments.at(++i);
        } else if (arg == QLatin1String("--pair")) {
            if (!need(2))
                return cl;
            // Both values are taken as they stand, even with a leading dash, so --pair -5 5 has -5
            // as the text to find. Appending keeps the order given, in which the pairs are
            // applied.
            cl.pairs.append({arguments.at(i + 1), arguments.at(i + 2)});
            i += 2;
        } else {
            cl.error = tr("unknown option %1").arg(arg);
            return cl;
        }
    }
    // Help and version need neither pairs nor a workbook, so they leave before the checks below.
    // An unknown option has already returned with an error by now, even after --help, as in --help
    // --bogus.
    if (cl.help || cl.version)
        return cl;
    // Undo takes its workbooks from DIR, so it returns before the pair and workbook checks, which
    // it would fail.
    if (!cl.undoDir.isEmpty()) {
        if (!cl.pairs.isEmpty() || !cl.pairsFile.isEmpty() || !cl.workbooks.isEmpty() || !cl.backupDir.isEmpty()
            || !cl.reportFile.isEmpty() || cl.dryRun || cl.byPosition || cl.recursive)
            cl.error = tr("--undo DIR takes no other options and no workbooks");
        return cl;
    }
    // Exactly one source of pairs is allowed: equal emptiness means none or both were given, and
    // the second test tells which. The chain sets a single message, the first that applies.
    if (cl.pairsFile.isEmpty() == cl.pairs.isEmpty())
        cl.error = cl.pairsFile.isEmpty() ? tr("give the pairs with --pairs FILE or --pair FIND REPLACEMENT")
                                          : tr("--pairs and --pair cannot be combined");
    else if (cl.workbooks.isEmpty())
        cl.error = tr("no workbook given");
    else if (cl.byPosition && cl.options.hasContentOptions())
        cl.error = tr("--by-position cannot be combined with --part, --ignore-case, --ignore-width or --regex");
    return cl;
}
