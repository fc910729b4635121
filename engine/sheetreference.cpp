#include "sheetreference.h"

SheetQualifiedReference SheetQualifiedReference::parse(const QString &text)
{
    SheetQualifiedReference out;
    out.reference = text;
    if (text.startsWith(QLatin1Char('\''))) {
        QString name;
        for (int i = 1; i < text.size(); ++i) {
            if (text.at(i) != QLatin1Char('\'')) {
                name += text.at(i);
                continue;
            }
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\'')) {
                name += QLatin1Char('\'');
                ++i;
                continue;
            }
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('!')) {
                out.sheet = name;
                out.reference = text.mid(i + 2);
            }
            return out; // a closing quote not followed by "!": no sheet part
        }
        return out;
    }
    // A cell reference holds no "!", so the last one ends the sheet name.
    const int bang = text.lastIndexOf(QLatin1Char('!'));
    if (bang > 0) {
        out.sheet = text.left(bang);
        out.reference = text.mid(bang + 1);
    }
    return out;
}
