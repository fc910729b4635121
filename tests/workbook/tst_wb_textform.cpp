// Text forms of values and the pure helpers behind them.
#include "ooxml/formula_shift.h"
#include "ooxml/shared_strings.h"
#include "ooxml/styles.h"
#include "text/date_text.h"
#include "text/number_text.h"
#include "text/xml_text.h"

#include <QtTest>
#include <cmath>
#include <random>

using namespace wb;

// Checks the pure conversions between cell values and their text: numbers, date serials, number
// format codes, XML escapes, shared string tables and formula shifting. Most tests come as a pair,
// a _data slot that fills a table and a slot of the same name that Qt Test runs once per row.
// Several conversions are tested in both directions, so a change on the writing side must keep the
// reading side in step. Apart from the string table, which builds up state between calls, the
// functions are called with plain values, and no test relies on another.
class TextFormTest : public QObject
{
    Q_OBJECT

private slots:
    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << 5.0 << "5";
        QTest::newRow("half") << 2.5 << "2.5";
        QTest::newRow("million stays positional") << 1e6 << "1000000";
        // The sum is not the double nearest to 0.3, so the text needs 17 digits to read back as
        // the same value.
        QTest::newRow("binary fraction") << 0.1 + 0.2 << "0.30000000000000004";
        // The smallest positional row. One decade lower, 1e-7, turns to exponent form, just as
        // 1e21 does at the upper end; exponents carry a plus sign when positive and no padding
        // zeros.
        QTest::newRow("small positional") << 0.000001 << "0.000001";
        QTest::newRow("first exponent below") << 1e-7 << "1e-7";
        QTest::newRow("last positional") << 1e20 << "100000000000000000000";
        QTest::newRow("first exponent above") << 1e21 << "1e+21";
        QTest::newRow("negative") << -2.5 << "-2.5";
        // The sign of zero is dropped, which is why "-0" is refused as own text further down.
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("digits and exponent") << 1.2345e-8 << "1.2345e-8";
        QTest::newRow("max double") << 1.7976931348623157e308 << "1.7976931348623157e+308";
        QTest::newRow("17 digits") << 123456789.12345679 << "123456789.12345679";
    }
    void numberText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(text::numberText(value)), text);
    }

    // A text counts as a number only if it is exactly what numberText would write. "1.50" has a
    // numeric value, but it would come back as "1.5", so it is refused.
    void numberFromOwnText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        for (const char *n : {"5", "-2.5", "1000000", "0.30000000000000004", "1e-7", "1e+21", "0"})
            QTest::newRow(n) << QString::fromLatin1(n) << true;
        // The last entry is a full-width digit five, outside Latin-1, so this loop decodes UTF-8
        // where the one above uses Latin-1.
        for (const char *t : {"007", "1.50", "1e3", "+5", " 5", "5 ", "-0", "1E-7", "0x10", "inf", "NaN", "", "1,5", "５"})
            QTest::newRow(t) << QString::fromUtf8(t) << false;
    }
    void numberFromOwnText()
    {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QCOMPARE(text::numberFromOwnText(text).has_value(), isNumber);
    }

    // A stored value taken as its own text must be exactly what converting it would give;
    // random decimals of up to 17 digits, the point anywhere, probe the limits (15 digits,
    // zeros after "0.", an integer part of 15 digits) from both sides.
    void storedValuesReadWithoutConversion()
    {
        // Both lists sit on the limits: 15 digits pass and 16 do not; "0.000001" passes, while
        // "0.0000001" would be written as 1e-7.
        for (const char *own : {"0", "5", "-2.5", "104322.875", "0.000001", "-0.5", "123456789012345", "0.123456789012345"})
            QVERIFY2(text::isOwnNumberText(own), own);
        for (const char *other : {"-0", "1.0", "1.50", "007", "0.0000001", "1e3", "+5", " 5", "5.", ".5", "",
                                  "1234567890123456", "0.1234567890123456", "1.5E-3"})
            QVERIFY2(!text::isOwnNumberText(other), other);
        // A fixed seed gives the same sequence on each run, so a failure can be repeated.
        std::mt19937 random(7);
        int own = 0;
        for (int i = 0; i < 200000; ++i) {
            std::string s = random() % 4 == 0 ? "-" : "";
            const int digits = 1 + int(random() % 17);
            // The point can fall on 0 or on digits as well; the loop below then writes none, and
            // the result is an integer.
            const int point = int(random() % (digits + 1));
            for (int d = 0; d < digits; ++d) {
                if (d == point && d > 0)
                    s += '.';
                // The first digit is forced to 0 one time in three, so that forms such as "0.0123"
                // and "007" turn up often.
                s += char('0' + (d == 0 && random() % 3 == 0 ? 0 : random() % 10));
            }
            // Only accepted texts are checked. Refusing too much costs speed and not correctness,
            // and the count after the loop bounds it.
            if (!text::isOwnNumberText(s))
                continue;
            ++own;
            QCOMPARE(text::numberText(*text::parseStoredNumber(s)), s);
        }
        // Without this floor, a function that refused everything would pass. More than a quarter
        // of the 200000 samples must be accepted.
        QVERIFY(own > 50000);
    }

    void dates_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QString>("text");
        QTest::newRow("first day") << 1.0 << false << "1900-01-01";
        QTest::newRow("before the fictitious day") << 59.0 << false << "1900-02-28";
        // The 1900 system counts a 29 February 1900 that never existed. Serial 60 still needs a
        // text, and the days from 61 on depend on it being counted.
        QTest::newRow("the fictitious day") << 60.0 << false << "1900-02-29";
        QTest::newRow("after it") << 61.0 << false << "1900-03-01";
        QTest::newRow("leap day 2024") << 45351.0 << false << "2024-02-29";
        // The fraction times 86400 is 49530 seconds, which is 13 h 45 min 30 s.
        QTest::newRow("with time") << 45351.5732638889 << false << "2024-02-29 13:45:30";
        QTest::newRow("time alone") << 0.25 << false << "06:00:00";
        // The fraction comes to 86399.9999 seconds and rounds to 86400, so the day must move on by
        // one and the time disappears.
        QTest::newRow("rounds up to midnight") << 45351.999999999 << false << "2024-03-01";
        // The same day as serial 45351 above, 1462 lower because this system starts later.
        QTest::newRow("1904 system") << 43889.0 << true << "2024-02-29";
    }
    void dates()
    {
        QFETCH(double, serial);
        QFETCH(bool, date1904);
        QFETCH(QString, text);
        QCOMPARE(text::serialToText(serial, date1904).value_or(QStringLiteral("none")), text);
        // What reads as a date writes back as the same day and second.
        const auto back = text::serialFromText(text, date1904);
        QVERIFY(back.has_value());
        // The texts are compared, not the serials: 45351.999999999 comes back as a whole day and
        // would differ as a number.
        QCOMPARE(text::serialToText(*back, date1904).value_or(QString()), text);
    }

    void notDates()
    {
        QVERIFY(!text::serialToText(-1, false));
        QVERIFY(!text::serialToText(2958466, false));
        for (const char *t : {"2023-02-29", "2024-2-29", "2024-02-29 25:00:00", "24:00:00", "1900-02-29"})
            QVERIFY2(!text::serialFromText(QString::fromLatin1(t), true) || QByteArray(t) == "1900-02-29", t);
        QVERIFY(!text::serialFromText(QStringLiteral("2023-02-29"), false));
    }

    void dateFormats_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("isDate");
        QTest::newRow("iso") << "yyyy-mm-dd" << true;
        QTest::newRow("time") << "h:mm AM/PM" << true;
        QTest::newRow("elapsed") << "[h]:mm:ss" << true;
        // A bracketed prefix is not a date by itself, but the letters after it are; [h] above does
        // count, and the d in [Red] below does not.
        QTest::newRow("locale prefix") << "[$-409]mmm d, yyyy" << true;
        QTest::newRow("number") << "#,##0.00" << false;
        QTest::newRow("scientific") << "0.00E+00" << false;
        QTest::newRow("quoted letters") << "0 \"days\"" << false;
        QTest::newRow("escaped letter") << "0\\d" << false;
        QTest::newRow("colour") << "[Red]0.0" << false;
        QTest::newRow("general") << "General" << false;
        QTest::newRow("text") << "@" << false;
    }
    void dateFormats()
    {
        QFETCH(QString, code);
        QFETCH(bool, isDate);
        QCOMPARE(ooxml::isDateFormatCode(code), isDate);
    }

    void escapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << "a & b <c>" << "a &amp; b &lt;c&gt;";
        QTest::newRow("control character") << QString::fromUtf8("bell\x07") << "bell_x0007_";
        // A raw CR would be lost when XML line ends are normalised, so it is escaped, while the LF
        // stays.
        QTest::newRow("carriage return") << "a\r\nb" << "a_x000D_\nb";
        // Text that already looks like an escape gets its first underscore escaped; otherwise it
        // would read back as "A".
        QTest::newRow("literal escape protected") << "_x0041_" << "_x005F_x0041_";
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << "_xD800_";
        QTest::newRow("emoji kept") << QString::fromUtf8("😀") << QString::fromUtf8("😀");
        QTest::newRow("CJK kept") << QString::fromUtf8("中文") << QString::fromUtf8("中文");
    }
    void escapes()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        const std::string xml = text::escapeCellText(text);
        QCOMPARE(QString::fromStdString(xml), stored);
        // Reading back what was written gives the text again.
        QCOMPARE(text::unescapeCellText(QString::fromStdString(text::decodeXml(xml))), text);
    }

    void xmlDecoding()
    {
        QCOMPARE(text::decodeXml("a&amp;b&#65;&#x42;&lt;&quot;&apos;"), std::string("a&bAB<\"'"));
        QCOMPARE(text::decodeXml("<![CDATA[<raw & text>]]>"), std::string("<raw & text>"));
        // Decoding is a single pass: the _x0041_ that appears once _x005F_ is resolved must not be
        // decoded again.
        QCOMPARE(text::unescapeCellText(QStringLiteral("_x0009_tab _x005F_x0041_")), QStringLiteral("\ttab _x0041_"));
    }

    void stringTableAppends_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // The count grows by the one reference added and uniqueCount by the two new items. In the
        // next row no counts exist, and none are added.
        QTest::newRow("empty table") << "<?xml version=\"1.0\"?><sst xmlns=\"m\" count=\"0\" uniqueCount=\"0\"/>"
                                     << "<?xml version=\"1.0\"?><sst xmlns=\"m\" count=\"1\" uniqueCount=\"2\"><si><t>old</t></si><si><t xml:space=\"preserve\"> new</t></si></sst>";
        QTest::newRow("prefixed, no counts") << "<x:sst xmlns:x=\"m\"><x:si><x:t>a</x:t></x:si></x:sst>"
                                             << "<x:sst xmlns:x=\"m\"><x:si><x:t>a</x:t></x:si><x:si><x:t>old</x:t></x:si><x:si><x:t xml:space=\"preserve\"> new</x:t></x:si></x:sst>";
    }
    void stringTableAppends()
    {
        // Old bytes stay as they were; new items go before the end tag; counts follow.
        QFETCH(QString, before);
        QFETCH(QString, after);
        ooxml::SharedStrings sst;
        sst.load(before.toStdString(), QStringLiteral("t.xlsx"), "xl/sharedStrings.xml");
        // New indices follow the existing items: 0 and 1 for the empty table, 1 and 2 for the one
        // that already holds "a".
        const std::size_t first = sst.size();
        QCOMPARE(sst.indexFor(QStringLiteral("old")), first);
        QCOMPARE(sst.indexFor(QStringLiteral(" new")), first + 1);
        QCOMPARE(sst.indexFor(QStringLiteral("old")), first); // appended once
        sst.addReferences(1);
        QCOMPARE(QString::fromStdString(sst.takeSerialized(false)), after);
    }

    void shiftFormula_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("shifted");
        QTest::newRow("relative and absolute") << "A1*10+$A$1" << 1 << 0 << "A2*10+$A$1";
        // Two rows down and three columns right: a part behind a dollar sign stays, so A$1 becomes
        // D$1 and $A1 becomes $A3.
        QTest::newRow("mixed") << "$A1+A$1+B2" << 2 << 3 << "$A3+D$1+E4";
        QTest::newRow("range and function") << "SUM(A1:B2)" << 1 << 1 << "SUM(B2:C3)";
        QTest::newRow("function named like a cell") << "LOG10(A1)" << 1 << 0 << "LOG10(A2)";
        QTest::newRow("string literal") << "\"A1\"&A1" << 1 << 0 << "\"A1\"&A2";
        QTest::newRow("quoted sheet") << "'My A1'!B2+Sheet2!C3" << 1 << 0 << "'My A1'!B3+Sheet2!C4";
        QTest::newRow("structured reference") << "SUM(T[A1])+A1" << 1 << 0 << "SUM(T[A1])+A2";
        // Whole columns follow only the column shift and whole rows only the row shift.
        QTest::newRow("whole columns and rows") << "SUM(A:B)+SUM(1:2)" << 1 << 1 << "SUM(B:C)+SUM(2:3)";
        // Row 1048576 is the last one of a sheet, so one further down has no address.
        QTest::newRow("off the sheet") << "A1048576" << 1 << 0 << "#REF!";
        QTest::newRow("numbers and names") << "1.5E+3+Rate1x+A1" << 0 << 1 << "1.5E+3+Rate1x+B1";
    }
    void shiftFormula()
    {
        QFETCH(QString, formula);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QString, shifted);
        QCOMPARE(QString::fromStdString(ooxml::shiftFormula(formula.toStdString(), rows, columns)), shifted);
    }
};

QTEST_GUILESS_MAIN(TextFormTest)
#include "tst_wb_textform.moc"
