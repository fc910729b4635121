/*
 * Turns the bytes of a pairs file into find and replacement texts, all or nothing: the first bad
 * line drops the pairs read so far and leaves only an error. Empty content is no error and gives
 * no pairs.
 */
#include "pairsfile.h"

#include "file_error.h"
#include "tabfields.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextCodec>

PairsFile PairsFile::parse(const QByteArray &content)
{
    PairsFile result;
    QTextCodec::ConverterState state;
    QString text = QTextCodec::codecForName("UTF-8")->toUnicode(content.constData(), content.size(), &state);
    if (state.invalidChars > 0) {
        result.error = QCoreApplication::translate("PairsFile", "is not valid UTF-8 text");
        return result;
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (text.isEmpty())
        return result;
    QStringList lines = text.split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast(); // the final newline ends the last line
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Split first, unescape later: a \t written inside a text is still two characters here and
        // does not count as a separator.
        const QStringList fields = line.split(u'\t');
        if (fields.size() != 2) {
            result.pairs.clear();
            result.error = fields.size() < 2
                ? QCoreApplication::translate("PairsFile", "line %1 has no TAB between find text and replacement").arg(i + 1)
                : QCoreApplication::translate("PairsFile", "line %1 has more than one TAB (write a TAB inside a text as \\t)").arg(i + 1);
            return result;
        }
        result.pairs.append({tabfields::unescaped(fields.at(0)), tabfields::unescaped(fields.at(1))});
    }
    return result;
}

PairsFile PairsFile::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        PairsFile result;
        result.error = wb::fileReason(file); // by its error code, in the user's language
        return result;
    }
    return parse(file.readAll());
}
