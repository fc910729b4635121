#include "pairsfile.h"

#include "file_error.h"
#include "tabfields.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextCodec>
#include <algorithm>

namespace {

// Decodes `content` with `codec`; false when a byte sequence is not valid in it. Codecs differ
// in what they flag (a cut or lone sequence at the end is dropped silently by some), so the
// text must also encode back to the very same bytes.
bool decodeStrictly(QTextCodec *codec, const QByteArray &content, QString *text)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    *text = codec->toUnicode(content.constData(), content.size(), &state);
    if (state.invalidChars != 0 || state.remainingChars != 0)
        return false;
    QTextCodec::ConverterState back(QTextCodec::IgnoreHeader);
    if (codec->fromUnicode(text->constData(), text->size(), &back) != content)
        return false;
    // UTF-16 passes half a character through untouched.
    for (int i = 0; i < text->size(); ++i) {
        const QChar c = text->at(i);
        if (c.isHighSurrogate() && i + 1 < text->size() && text->at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    return true;
}

} // namespace

bool PairsFile::decode(const QByteArray &content, QString *text, QString *error)
{
    // A byte order mark says what the file is: UTF-16 as Notepad's "Unicode" and Excel's
    // "Unicode Text" write it, or UTF-8.
    const char *codecName = nullptr;
    int markLength = 0;
    if (content.startsWith("\xFF\xFE"))
        codecName = "UTF-16LE", markLength = 2;
    else if (content.startsWith("\xFE\xFF"))
        codecName = "UTF-16BE", markLength = 2;
    else if (content.startsWith("\xEF\xBB\xBF"))
        codecName = "UTF-8", markLength = 3;
    if (codecName) {
        if (decodeStrictly(QTextCodec::codecForName(codecName), content.mid(markLength), text))
            return true;
        *error = QCoreApplication::translate("PairsFile", "is not valid %1 text").arg(QLatin1String(codecName));
        return false;
    }
    // ASCII, what most pairs files are, is valid UTF-8 as it stands: no decoding to check.
    if (std::all_of(content.begin(), content.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        *text = QString::fromLatin1(content);
        return true;
    }
    if (decodeStrictly(QTextCodec::codecForName("UTF-8"), content, text))
        return true;
    // Neither marked nor UTF-8: what the system's programs write without being asked, the
    // ANSI code page on Windows (GBK on Chinese systems), the locale's encoding elsewhere.
    QTextCodec *local = QTextCodec::codecForLocale();
    if (local->mibEnum() != 106 /* UTF-8 */ && decodeStrictly(local, content, text))
        return true;
    *error = local->mibEnum() == 106
        ? QCoreApplication::translate("PairsFile", "is not valid UTF-8 text")
        : QCoreApplication::translate("PairsFile", "is neither UTF-8 nor %1 text").arg(QString::fromLatin1(local->name()));
    return false;
}

PairsFile PairsFile::parse(const QByteArray &content)
{
    PairsFile result;
    QString text;
    if (!decode(content, &text, &result.error))
        return result;
    if (text.isEmpty())
        return result;
    // Lines and fields are found in place: splitting made a list of lines and one of fields
    // per line, which cost more than the rest of reading 10,000 pairs.
    const QChar *d = text.constData();
    const int n = text.size();
    int line = 0;
    for (int start = 0; start < n; ) { // a final newline ends the last line, it starts none
        int end = start;
        int tab = -1, tabs = 0;
        for (; end < n && d[end] != u'\n'; ++end)
            if (d[end] == u'\t' && tabs++ == 0)
                tab = end;
        const int next = end + 1;
        if (end > start && d[end - 1] == u'\r')
            --end;
        ++line;
        if (tabs != 1) {
            result.pairs.clear();
            result.error = tabs == 0
                ? QCoreApplication::translate("PairsFile", "line %1 has no TAB between find text and replacement").arg(line)
                : QCoreApplication::translate("PairsFile", "line %1 has more than one TAB (write a TAB inside a text as \\t)").arg(line);
            return result;
        }
        result.pairs.append({tabfields::unescaped(text.mid(start, tab - start)),
                             tabfields::unescaped(text.mid(tab + 1, end - tab - 1))});
        start = next;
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
