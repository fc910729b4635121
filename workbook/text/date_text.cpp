/*
 * Converts date serials to text and back, with serialToText fixing the written form.
 * serialFromText picks a shape by the text's length, computes a serial and returns it only if
 * serialToText turns it into the same text again, so the two must change together. isoDateToText
 * works on the string alone and computes no serial.
 */
#include "date_text.h"

#include <QDate>
#include <cmath>

namespace wb::text {

namespace {

constexpr double kLastSerial = 2958466; // 10000-01-01

QString timeText(long long seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

std::optional<QString> serialToText(double serial, bool date1904)
{
    // Written as a negation so that NaN, which fails every comparison, is refused too. Both bounds
    // keep the cast to long long in range.
    if (!(serial >= 0) || serial >= kLastSerial)
        return std::nullopt;
    long long days = static_cast<long long>(std::floor(serial));
    long long seconds = std::llround((serial - double(days)) * 86400.0);
    // Rounding can fill the day: 1.999999 leaves 86399.91 seconds, rounded to 86400, and becomes
    // day 2 at midnight instead of "24:00:00".
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    // Tested after the carry, so 0.999999 already counts as day 1 and reads as a date.
    if (days == 0)
        return timeText(seconds);
    QString date;
    // In the 1900 system the base moves by a day around serial 60: 59 counts from 12-31 and gives
    // 1900-02-28, 61 counts from 12-30 and gives 1900-03-01.
    if (date1904)
        date = QDate(1904, 1, 1).addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    else if (days == 60)
        date = QStringLiteral("1900-02-29");
    else
        date = QDate(1899, 12, days < 60 ? 31 : 30).addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    if (seconds == 0)
        return date;
    return date + QLatin1Char(' ') + timeText(seconds);
}

namespace {

// Fixed-width digits at text[at, at + n); -1 when any is not a digit.
int digitsAt(const QString &text, int at, int n)
{
    int v = 0;
    // No bounds check here: serialFromText tests the length before it calls.
    for (int i = at; i < at + n; ++i) {
        const ushort c = text[i].unicode();
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// "hh:mm:ss" at text[at]: seconds of the day, or -1.
int timeAt(const QString &text, int at)
{
    if (text[at + 2] != QLatin1Char(':') || text[at + 5] != QLatin1Char(':'))
        return -1;
    const int h = digitsAt(text, at, 2), m = digitsAt(text, at + 3, 2), s = digitsAt(text, at + 6, 2);
    // Ranges are not checked: "25:00:00" gives 90000, which the comparison at the end of
    // serialFromText refuses.
    return h < 0 || m < 0 || s < 0 ? -1 : h * 3600 + m * 60 + s;
}

} // namespace

std::optional<double> serialFromText(const QString &text, bool date1904)
{
    // Only the exact shapes serialToText writes: "hh:mm:ss", "yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss".
    double serial = 0;
    if (text.size() == 8) {
        const int t = timeAt(text, 0);
        if (t < 0)
            return std::nullopt;
        serial = t / 86400.0;
    } else if (text.size() == 10 || (text.size() == 19 && text[10] == QLatin1Char(' '))) {
        const int y = digitsAt(text, 0, 4), mo = digitsAt(text, 5, 2), d = digitsAt(text, 8, 2);
        if (y < 0 || mo < 0 || d < 0 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-'))
            return std::nullopt;
        long long days = 0;
        // QDate has no such day, so it would be refused as invalid below.
        if (!date1904 && y == 1900 && mo == 2 && d == 29) {
            days = 60;
        } else {
            const QDate date(y, mo, d);
            if (!date.isValid())
                return std::nullopt;
            days = date1904 ? QDate(1904, 1, 1).daysTo(date) : QDate(1899, 12, 30).daysTo(date);
            // 1900-02-28 lies 60 days after 1899-12-30 and becomes 59; 1900-03-01 lies 61 days
            // after and stays.
            if (!date1904 && days <= 60)
                --days; // before the fictitious 1900-02-29
        }
        serial = double(days);
        if (text.size() == 19) {
            const int t = timeAt(text, 11);
            if (t < 0)
                return std::nullopt;
            serial += t / 86400.0;
        }
    } else {
        return std::nullopt;
    }
    // Refuses what the parsing let through: hours past 23, dates before the first serial, and a
    // date followed by "00:00:00", which is written as the date alone.
    const auto back = serialToText(serial, date1904);
    if (!back || *back != text)
        return std::nullopt;
    return serial;
}

QString isoDateToText(const QString &iso)
{
    const QString s = iso.trimmed();
    // Fractions of a second and a zone after the first 19 characters are dropped without
    // conversion.
    if (s.size() >= 19 && s[10] == QLatin1Char('T')) {
        const QString date = s.left(10), time = s.mid(11, 8);
        return time == QLatin1String("00:00:00") ? date : date + QLatin1Char(' ') + time;
    }
    return s;
}

} // namespace wb::text
