/*
 * Sorts number formats into dates, text and the rest. numberFormatKind goes by the format code
 * when it gets one and by the built-in id otherwise. isDateFormatCode scans the code from the
 * left, stepping over literal parts, and the first date or time letter settles the answer.
 */
#include "number_format.h"

namespace wb::text {

bool isBuiltinDateFormat(int id)
{
    // 14-22 dates and times, 45-47 minutes/seconds, 27-36 and 50-58 East Asian dates.
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

bool isDateFormatCode(const QString &code)
{
    // Only the first section matters for positive numbers; quoted text, escaped characters and
    // [..] blocks (colours, conditions, locales) say nothing, except the elapsed [h] [m] [s].
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i].toLower();
        if (c == QLatin1Char(';'))
            break;
        if (c == QLatin1Char('"')) {
            // An unclosed quote makes the rest literal, so the scan ends without a date.
            const int end = code.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0)
                break;
            i = end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // Each of these takes the next character as its operand, so the d in "\d" is no day.
            ++i;
        } else if (c == QLatin1Char('[')) {
            const int end = code.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0)
                break;
            // Elapsed times repeat one letter: "[hh]" has two h in two characters and counts,
            // while "[magenta]" has one m in seven and is skipped as a colour.
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            if (!inner.isEmpty() && (inner[0] == QLatin1Char('h') || inner[0] == QLatin1Char('m') || inner[0] == QLatin1Char('s'))
                && inner.count(inner[0]) == inner.size())
                return true;
            i = end;
        } else if (c == QLatin1Char('y') || c == QLatin1Char('m') || c == QLatin1Char('d') || c == QLatin1Char('h')
                   || c == QLatin1Char('s')) {
            return true;
        } else if (c == QLatin1Char('g') && code.mid(i, 7).compare(QLatin1String("general"), Qt::CaseInsensitive) == 0) {
            i += 6;
        } else if (c == QLatin1Char('e') && i + 1 < code.size() && (code[i + 1] == QLatin1Char('+') || code[i + 1] == QLatin1Char('-'))) {
            ++i; // scientific notation, not era
        }
    }
    return false;
}

NumberFormatKind numberFormatKind(int id, const QString *code)
{
    // The code overrides the id: id 14 with the code "0.00" is Other, though the built-in 14 is a
    // date.
    if (code) {
        if (code->trimmed() == QLatin1String("@"))
            return NumberFormatKind::Text;
        return isDateFormatCode(*code) ? NumberFormatKind::Date : NumberFormatKind::Other;
    }
    if (id == 49)
        return NumberFormatKind::Text;
    return isBuiltinDateFormat(id) ? NumberFormatKind::Date : NumberFormatKind::Other;
}

} // namespace wb::text
