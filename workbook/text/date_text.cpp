#include "date_text.h"

#include <QDate>
#include <QRegularExpression>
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
    if (!(serial >= 0) || serial >= kLastSerial)
        return std::nullopt;
    long long days = static_cast<long long>(std::floor(serial));
    long long seconds = std::llround((serial - double(days)) * 86400.0);
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    if (days == 0)
        return timeText(seconds);
    QString date;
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

std::optional<double> serialFromText(const QString &text, bool date1904)
{
    static const QRegularExpression dateRe(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?: (\\d{2}):(\\d{2}):(\\d{2}))?$"));
    static const QRegularExpression timeRe(QStringLiteral("^(\\d{2}):(\\d{2}):(\\d{2})$"));
    double serial = 0;
    if (const auto t = timeRe.match(text); t.hasMatch()) {
        serial = (t.captured(1).toInt() * 3600 + t.captured(2).toInt() * 60 + t.captured(3).toInt()) / 86400.0;
    } else if (const auto m = dateRe.match(text); m.hasMatch()) {
        const int y = m.captured(1).toInt(), mo = m.captured(2).toInt(), d = m.captured(3).toInt();
        long long days = 0;
        if (!date1904 && y == 1900 && mo == 2 && d == 29) {
            days = 60;
        } else {
            const QDate date(y, mo, d);
            if (!date.isValid())
                return std::nullopt;
            days = date1904 ? QDate(1904, 1, 1).daysTo(date) : QDate(1899, 12, 30).daysTo(date);
            if (!date1904 && days <= 60)
                --days; // before the fictitious 1900-02-29
        }
        serial = double(days);
        if (!m.captured(4).isEmpty())
            serial += (m.captured(4).toInt() * 3600 + m.captured(5).toInt() * 60 + m.captured(6).toInt()) / 86400.0;
    } else {
        return std::nullopt;
    }
    const auto back = serialToText(serial, date1904);
    if (!back || *back != text)
        return std::nullopt;
    return serial;
}

QString isoDateToText(const QString &iso)
{
    const QString s = iso.trimmed();
    if (s.size() >= 19 && s[10] == QLatin1Char('T')) {
        const QString date = s.left(10), time = s.mid(11, 8);
        return time == QLatin1String("00:00:00") ? date : date + QLatin1Char(' ') + time;
    }
    return s;
}

} // namespace wb::text
