#include "code_page.h"

#include <QTextCodec>

namespace wb::biff {

namespace {

QTextCodec *codecFor(uint16_t id)
{
    // Ids are Windows code pages, but for the Macintosh and a few aliases Excel uses.
    switch (id) {
    case 367: return QTextCodec::codecForName("US-ASCII");
    case 1200: return QTextCodec::codecForName("UTF-16LE");
    case 10000: case 32768: return QTextCodec::codecForName("macintosh");
    case 32769: return QTextCodec::codecForName("windows-1252");
    default: break;
    }
    for (const char *form : {"windows-%1", "CP%1", "IBM%1"})
        if (QTextCodec *c = QTextCodec::codecForName(QString::fromLatin1(form).arg(id).toLatin1()))
            return c;
    return nullptr;
}

} // namespace

CodePage::CodePage(uint16_t id) : m_id(id), m_codec(codecFor(id))
{
    if (!m_codec) // a code page Qt does not know: read as Windows' Western one
        m_codec = QTextCodec::codecForName("windows-1252");
}

QString CodePage::decode(const char *bytes, std::size_t size) const
{
    return m_codec->toUnicode(bytes, int(size));
}

std::optional<std::string> CodePage::encode(const QString &text) const
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QByteArray bytes = m_codec->fromUnicode(text.constData(), text.size(), &state);
    // A character without a place comes out as a substitute: only a round trip proves it.
    if (state.invalidChars != 0 || m_codec->toUnicode(bytes) != text)
        return std::nullopt;
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace wb::biff
