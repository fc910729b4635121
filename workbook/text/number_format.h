#pragma once

#include <QString>

namespace wb::text {

// Whether a number format code shows dates or times ("yyyy-mm-dd", "h:mm", "[$-409]mmm d").
bool isDateFormatCode(const QString &code);
// Built-in format ids that show dates or times.
bool isBuiltinDateFormat(int id);

enum class NumberFormatKind { Other, Date, Text };
// What a cell format's number format makes of a value: a date, Text ("@", built-in id 49), or
// neither. code is the format's own code when the file defines one for id, else null.
NumberFormatKind numberFormatKind(int id, const QString *code);

} // namespace wb::text
