/*
 * One left-to-right pass each way, and unescaped() gives back exactly what escaped() was given.
 */
#include "tabfields.h"

namespace tabfields {

QString escaped(const QString &field)
{
    QString out;
    out.reserve(field.size());
    for (const QChar ch : field) {
        switch (ch.unicode()) {
        // Doubled so that a literal \n in a field, written \\n, does not come back as a line feed.
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        default: out += ch;
        }
    }
    return out;
}

QString unescaped(const QString &field)
{
    if (!field.contains(u'\\'))
        return field; // most fields: shared, not copied
    QString out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        const QChar ch = field.at(i);
        // A backslash ending the field is kept, and at(i + 1) below stays in range.
        if (ch != u'\\' || i + 1 == field.size()) {
            out += ch;
            continue;
        }
        switch (field.at(i + 1).unicode()) {
        case u'\\': out += u'\\'; break;
        case u't': out += u'\t'; break;
        case u'n': out += u'\n'; break;
        case u'r': out += u'\r'; break;
        // Skips the ++i below, so the next character gets its own turn: \x gives both characters.
        default: out += ch; continue; // not an escape: the backslash stays
        }
        ++i;
    }
    return out;
}

} // namespace tabfields
