#pragma once

#include "../text/number_format.h"

#include <QString>

namespace wb::xmlss {

// What an ss:Format makes of a number's text form. Excel writes its built-in formats by name
// ("Fixed", "Percent", "Short Date") and every other one as a format code, whose quoted words
// and escaped letters are text, not date codes.
text::NumberFormatKind numberFormatKind(const QString &format);

} // namespace wb::xmlss
