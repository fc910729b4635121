/*
 * Writes doubles as their shortest text and reads them back. numberTextTo defines the text form;
 * numberFromOwnText parses a text and compares it with that form, and isOwnNumberText recognises
 * the form by its characters alone, so a change to the layout must reach all three.
 * parseStoredNumber is looser and accepts other spellings such as "1.50".
 */
#include "number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace wb::text {

// Writes no terminating null: the returned length is the only mark of the end.
std::size_t numberTextTo(double value, char *out)
{
    if (value == 0) {
        out[0] = '0'; // -0 as well
        return 1;
    }
    if (!std::isfinite(value)) {
        const char *t = std::isnan(value) ? "NaN" : (value < 0 ? "-Infinity" : "Infinity");
        std::memcpy(out, t, std::strlen(t));
        return std::strlen(t);
    }
    // Whole numbers below 2^53 are their own shortest form.
    if (std::fabs(value) < 9007199254740992.0 && value == std::trunc(value))
        return std::size_t(std::to_chars(out, out + 24, static_cast<long long>(value)).ptr - out);
    // Shortest round-trip digits in scientific form, then laid out the ECMAScript way.
    char sci[40];
    const char *end = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
    const char *p = sci;
    char *o = out;
    if (*p == '-')
        *o++ = *p++;
    char digits[24];
    int k = 0;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.')
            digits[k++] = *p;
    int exp10 = 0;
    // from_chars accepts a '-' but no '+', so a plus sign is stepped over first.
    std::from_chars(p + 1 + (p[1] == '+'), end, exp10);
    // For 1234.5 the scientific form is "1.2345e+03": the digits are 12345, k is 5 and n is 4, so
    // the point goes after the fourth digit.
    const int n = exp10 + 1; // position of the decimal point relative to the digits
    auto put = [&](const char *d, int count) { std::memcpy(o, d, std::size_t(count)); o += count; };
    // A whole number padded with zeros: 1e20 has k = 1 and n = 21 and gets 20 zeros, while 1e21
    // has n = 22 and takes an exponent.
    if (k <= n && n <= 21) {
        put(digits, k);
        std::memset(o, '0', std::size_t(n - k));
        o += n - k;
    } else if (0 < n && n <= 21) {
        put(digits, n);
        *o++ = '.';
        put(digits + n, k - n);
    } else if (-6 < n && n <= 0) {
        // 0.000025 has the digits 25 and n = -4: "0.", four zeros, then 25. At 1e-7 n is -6, which
        // falls to the exponent form.
        put("0.", 2);
        std::memset(o, '0', std::size_t(-n));
        o += -n;
        put(digits, k);
    } else {
        *o++ = digits[0];
        if (k > 1) {
            *o++ = '.';
            put(digits + 1, k - 1);
        }
        *o++ = 'e';
        *o++ = n - 1 < 0 ? '-' : '+';
        // Written anew because the scientific form pads the exponent to two digits: "1e-07" there,
        // "1e-7" here.
        o = std::to_chars(o, o + 8, std::abs(n - 1)).ptr;
    }
    return std::size_t(o - out);
}

std::string numberText(double value)
{
    char buf[kNumberTextMax];
    return std::string(buf, numberTextTo(value, buf));
}

bool isOwnNumberText(std::string_view s)
{
    std::size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
    const std::size_t intBegin = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i;
    const std::size_t intDigits = i - intBegin;
    // A lone "0" passes, "007" does not.
    if (intDigits == 0 || intDigits > 15 || (intDigits > 1 && s[intBegin] == '0'))
        return false;
    const bool zeroInt = s[intBegin] == '0';
    if (i == s.size())
        return !(zeroInt && intBegin == 1); // "-0" reads as "0"
    if (s[i] != '.' || i + 1 == s.size() || s.back() == '0')
        return false;
    const std::size_t fracBegin = ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i;
    if (i != s.size())
        return false;
    // Counts significant digits: "104322.875" has 3 + 6 = 9, and "0.00125" has 5 - 2 = 3, as zeros
    // before the first other digit do not count.
    std::size_t significant = s.size() - fracBegin;
    if (zeroInt) {
        std::size_t zeros = 0;
        // Needs no bound: the fraction is not empty and its last digit is not '0', both checked
        // above.
        while (s[fracBegin + zeros] == '0')
            ++zeros;
        if (zeros > 5) // 1e-7 and below take an exponent
            return false;
        significant -= zeros;
    } else {
        significant += intDigits;
    }
    return significant <= 15;
}

std::optional<double> parseStoredNumber(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be used up, so "5x" is refused. from_chars also reads "inf" and "nan",
    // hence the test for a finite value.
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<double> numberFromOwnText(const QString &text)
{
    // Own number texts start with '-' or a digit: most written texts are refused here.
    if (text.isEmpty() || text.size() > 40 || !(text.front() == u'-' || (text.front() >= u'0' && text.front() <= u'9')))
        return std::nullopt;
    const QByteArray bytes = text.toLatin1();
    double v = 0;
    const auto r = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), v);
    if (r.ec != std::errc() || r.ptr != bytes.constData() + bytes.size() || !std::isfinite(v))
        return std::nullopt;
    // "1e3" parses to 1000, whose own text is "1000", so it is refused and stays a string.
    if (numberText(v) != std::string_view(bytes.constData(), std::size_t(bytes.size())))
        return std::nullopt;
    return v;
}

} // namespace wb::text
