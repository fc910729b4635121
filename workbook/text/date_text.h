#pragma once

#include <QString>
#include <optional>

namespace wb::text {

// Date-formatted numbers read as "yyyy-MM-dd" (whole days), "yyyy-MM-dd hh:mm:ss", or
// "hh:mm:ss" for a time of day alone (serial below 1). The 1900 date system counts Excel's
// fictitious 1900-02-29 as serial 60; date1904 counts from 1904-01-01. nullopt for serials
// that are no date (negative, past 9999).
std::optional<QString> serialToText(double serial, bool date1904);

// The serial whose text form is exactly text, so that a date written back into a date cell
// stays a date.
std::optional<double> serialFromText(const QString &text, bool date1904);

// The stored ISO 8601 text of a t="d" cell in the same form.
QString isoDateToText(const QString &iso);

} // namespace wb::text
