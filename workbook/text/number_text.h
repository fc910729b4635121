#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace wb::text {

// The shortest decimal that reads back as the same double, written positionally, with an
// exponent only below 1e-6 or from 1e21 on ("5", "2.5", "1000000", "1e-7", "1e+21"): what a
// person types and ECMAScript's number-to-string prints.
std::string numberText(double value);
// The same into out (at least kNumberTextMax bytes), returning its length: no allocation.
inline constexpr std::size_t kNumberTextMax = 40;
std::size_t numberTextTo(double value, char *out);

// Whether a stored value is already the text numberText() makes of it ("104322.875", "-0.5"):
// at most 15 significant digits (so no shorter decimal reads back as the same double), no
// leading or trailing zeros, no sign but '-', no exponent, an integer part of at most 15
// digits and at most five zeros after "0.". Such a value needs no conversion to be read.
bool isOwnNumberText(std::string_view stored);

// Reads a stored xsd:double ("5", "1.5E-3"); nullopt when it is none.
std::optional<double> parseStoredNumber(std::string_view stored);

// The number whose own text form is exactly text, if any: "5" and "-2.5" are numbers,
// "007", "1.50", "1e3", "+5", " 5" and "-0" are not.
std::optional<double> numberFromOwnText(const QString &text);

} // namespace wb::text
