#include "named_formats.h"

#include <array>

namespace wb::xmlss {

text::NumberFormatKind numberFormatKind(const QString &format)
{
    // The names are not format codes: "Fixed" and "Standard" hold a d, "Currency" a y, and
    // "Scientific" an s, which as codes would read as dates.
    static const std::array<const char *, 11> numbers = {"General",  "General Number", "Fixed",         "Standard",
                                                         "Percent",  "Scientific",     "Currency",      "Euro Currency",
                                                         "Yes/No",   "True/False",     "On/Off"};
    static const std::array<const char *, 7> dates = {"General Date", "Long Date",   "Medium Date", "Short Date",
                                                      "Long Time",    "Medium Time", "Short Time"};
    for (const char *name : numbers)
        if (format == QLatin1String(name))
            return text::NumberFormatKind::Other;
    for (const char *name : dates)
        if (format == QLatin1String(name))
            return text::NumberFormatKind::Date;
    if (format.trimmed() == QLatin1String("@"))
        return text::NumberFormatKind::Text;
    return text::isDateFormatCode(format) ? text::NumberFormatKind::Date : text::NumberFormatKind::Other;
}

} // namespace wb::xmlss
