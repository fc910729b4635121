// A table column renamed through its header cell: structured references follow it, in every
// place a workbook keeps formulas, and nothing else changes.
#include "ooxml/formula_elements.h"
#include "ooxml/structured_refs.h"
#include "probe.h"
#include "workbook.h"
#include "../tools/hostprocess.h"

#include <QStandardPaths>
#include <QtTest>

using namespace wb;

namespace {

// {file name: {sheet: CSV of the values LibreOffice computes}}, all files in one run.
QJsonObject libreOfficeValues(const QStringList &paths)
{
    HostProcess p;
    // Paths follow the script as separate arguments, so blanks in them need no quoting. The
    // script's own path is compiled in through the macro.
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(WB_LO_RECALC_SCRIPT)} + paths);
    // Waits up to 400 seconds for all files together. The order matters: exit status and exit code
    // mean something only once the process has finished.
    if (!p.waitForFinished(400000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("LibreOffice probe failed: %s", p.readAllStandardError().constData());
        // An empty result makes the callers' comparisons fail, so a broken run is not taken for
        // equal values.
        return {};
    }
    // Output that is not JSON gives an empty object as well, the same as a failed run.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

} // namespace

// Tests the renaming from the inside out: first the rewriting of a single formula, then the search
// for formula elements in XML, then whole workbooks in which a header cell is set. The last two
// tests also have LibreOffice compute the files before and after.
class StructuredRefsTest : public QObject
{
    Q_OBJECT

private slots:
    void renamesReferences_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("newName");
        // Tells whether the formula stands in the table itself. Only there does a reference
        // without a table name, such as [Q1], mean this table.
        QTest::addColumn<bool>("inTable");
        QTest::addColumn<QString>("expected");
        const QString q1 = QStringLiteral("Q1"), units = QStringLiteral("Units");
        // The table is "Sales" throughout.
        QTest::newRow("column") << "SUM(Sales[Q1])" << q1 << units << false << "SUM(Sales[Units])";
        // Table and column match in any letter case. The table's name keeps the spelling it had in
        // each place, while the column takes the new name as given.
        QTest::newRow("names compared without case") << "SUM(sales[q1])+SALES[Q1]" << q1 << units << false
                                                      << "SUM(sales[Units])+SALES[Units]";
        QTest::newRow("this row") << "Sales[[#This Row],[Q1]]*2" << q1 << units << false << "Sales[[#This Row],[Units]]*2";
        QTest::newRow("semicolon between items") << "Sales[[#This Row];[Q1]]" << q1 << units << false
                                                 << "Sales[[#This Row];[Units]]";
        QTest::newRow("headers") << "Sales[[#Headers],[Q1]]" << q1 << units << false << "Sales[[#Headers],[Units]]";
        QTest::newRow("column range") << "SUM(Sales[[Q1]:[Q1]],Sales[[Item]:[Q1]])" << q1 << units << false
                                      << "SUM(Sales[[Units]:[Units]],Sales[[Item]:[Units]])";
        QTest::newRow("keywords and range") << "Sales[[#Headers],[#Data],[Q1]:[Sum]]" << q1 << units << false
                                            << "Sales[[#Headers],[#Data],[Units]:[Sum]]";
        // After a keyword a column may stand without brackets of its own, and a new name that
        // needs none is written the same way.
        QTest::newRow("bare name after keyword") << "Sales[[#This Row],Q1]" << q1 << units << false
                                                 << "Sales[[#This Row],Units]";
        QTest::newRow("at shorthand") << "Sales[@Q1]+Sales[@[Q1]]" << q1 << units << false << "Sales[@Units]+Sales[@[Units]]";
        // Blanks around the bracketed items are layout, not part of a name, and stay where they
        // were.
        QTest::newRow("padding kept") << "Sales[ [Q1] , [#Totals] ]" << q1 << units << false
                                      << "Sales[ [Units] , [#Totals] ]";
        QTest::newRow("string literals stay") << "\"Sales[Q1]\"&\"a\"\"Sales[Q1]\"&Sales[Q1]" << q1 << units << false
                                              << "\"Sales[Q1]\"&\"a\"\"Sales[Q1]\"&Sales[Units]";
        // Brackets and the old name inside a quoted sheet name are no reference. The doubled quote
        // in 'it''s' must not end the name early.
        QTest::newRow("quoted sheet name") << "'Q1 [x]'!A1+'it''s'!B2+Sales[Q1]" << q1 << units << false
                                           << "'Q1 [x]'!A1+'it''s'!B2+Sales[Units]";
        // The table name has to match as a whole: Sales2 and MySales merely contain it.
        QTest::newRow("other tables stay") << "Costs[Q1]+Sales2[Q1]+MySales[Q1]+Sales[Q1]" << q1 << units << false
                                           << "Costs[Q1]+Sales2[Q1]+MySales[Q1]+Sales[Units]";
        QTest::newRow("other columns stay") << "Sales[Q10]+Sales[[#This Row],[Q11]]+Sales[#All]+Sales[]+ROWS(Sales)"
                                            << q1 << units << false << "Sales[Q10]+Sales[[#This Row],[Q11]]+Sales[#All]+Sales[]+ROWS(Sales)";
        // [0] stands for the workbook itself, so its reference is renamed, while [1] is another
        // workbook with a table that happens to share the name.
        QTest::newRow("other workbook stays") << "[1]!Sales[Q1]+[0]!Sales[Q1]+[1]Sheet1!A1+Sales[Q1]" << q1 << units << false
                                              << "[1]!Sales[Q1]+[0]!Sales[Units]+[1]Sheet1!A1+Sales[Units]";
        QTest::newRow("without table name, outside") << "SUBTOTAL(109,[Q1])+[@Q1]" << q1 << units << false
                                                     << "SUBTOTAL(109,[Q1])+[@Q1]";
        QTest::newRow("without table name, inside") << "SUBTOTAL(109,[Q1])+[@Q1]+[[#This Row],[Q1]]" << q1 << units << true
                                                    << "SUBTOTAL(109,[Units])+[@Units]+[[#This Row],[Units]]";
        // A bracket that never closes can't be read as a reference and stays as it is; the
        // complete one before it is still renamed.
        QTest::newRow("unclosed bracket") << "Sales[Q1]+Sales[Q1" << q1 << units << false << "Sales[Units]+Sales[Q1";
        QTest::newRow("error values") << "IFERROR(#REF!,Sales[Q1])" << q1 << units << false << "IFERROR(#REF!,Sales[Units])";
        // A tick escapes the character after it: Q''2 '[x'] reads as Q'2 [x]. The old name is
        // given unescaped, so it has to be compared with the text after unescaping.
        QTest::newRow("escaped old name") << "Sales[[Q''2 '[x']]]+[Q''2 '[x']]" << "Q'2 [x]" << units << true
                                          << "Sales[[Units]]+[Units]";
        QTest::newRow("non-ASCII names") << QString::fromUtf8("SUM(Sales[数量])") << QString::fromUtf8("数量")
                                         << QString::fromUtf8("金额") << false << QString::fromUtf8("SUM(Sales[金额])");
        // The new name as Excel writes it.
        QTest::newRow("space needs no brackets") << "Sales[Q1]" << q1 << "Q 1" << false << "Sales[Q 1]";
        // Directly after @ a name with a blank needs its own brackets, though Sales[Q 1] above
        // does without them.
        QTest::newRow("space after @ needs them") << "Sales[@Q1]" << q1 << "Q 1" << false << "Sales[@[Q 1]]";
        // A character such as $ needs brackets around the name even where the old name stood bare,
        // so a pair is added in both references.
        QTest::newRow("special character gets brackets") << "Sales[Q1]+Sales[[#This Row],Q1]" << q1 << "Net $" << false
                                                         << "Sales[[Net $]]+Sales[[#This Row],[Net $]]";
        // Tick, brackets and # each get a tick in front: a'b[c]#d becomes a''b'[c']'#d.
        QTest::newRow("tick escapes") << "Sales[Q1]+Sales[[#Data],[Q1]]" << q1 << "a'b[c]#d" << false
                                      << "Sales[[a''b'[c']'#d]]+Sales[[#Data],[a''b'[c']'#d]]";
        // Old and new name are equal without case, yet the text still has to be rewritten.
        QTest::newRow("only the case changes") << "Sales[Q1]" << q1 << "q1" << false << "Sales[q1]";
        // Inside a column's own brackets the blanks are the name's.
        const QString gender = QStringLiteral("Gender ");
        QTest::newRow("trailing blank, every form")
            << "Sales[[#This Row],[Gender ]]+Sales[[gender ]]+Sales[@[Gender ]]+ROWS(Sales[[Name]:[Gender ]])+[@[Gender ]]"
            << gender << "Sex" << true << "Sales[[#This Row],[Sex]]+Sales[[Sex]]+Sales[@[Sex]]+ROWS(Sales[[Name]:[Sex]])+[@[Sex]]";
        QTest::newRow("the name without its blank is another column")
            << "Sales[[#This Row],[Gender]]+Sales[Gender]" << gender << "Sex" << false << "Sales[[#This Row],[Gender]]+Sales[Gender]";
        // The reverse case: with a column called "Gender", the blank inside [Gender ] or [ Gender]
        // makes it another column, and only the last reference matches.
        QTest::newRow("the name with a blank is another column")
            << "Sales[[#This Row],[Gender ]]+Sales[[ Gender]]+Sales[Gender]" << "Gender" << "Sex" << false
            << "Sales[[#This Row],[Gender ]]+Sales[[ Gender]]+Sales[Sex]";
        QTest::newRow("leading blank") << "Sales[[ Qty]]+Sales[[#Data],[ Qty]]" << " Qty" << units << false
                                       << "Sales[[Units]]+Sales[[#Data],[Units]]";
        // The blank at the end forces double brackets. In Sales[Q1 ] it could be taken for padding
        // and the reference would lose its column.
        QTest::newRow("a new name ending in a blank") << "Sales[Q1]+Sales[[#This Row],[Q1]]" << q1 << "Q1 " << false
                                                      << "Sales[[Q1 ]]+Sales[[#This Row],[Q1 ]]";
    }
    void renamesReferences()
    {
        QFETCH(QString, formula);
        QFETCH(QString, oldName);
        QFETCH(QString, newName);
        QFETCH(bool, inTable);
        QFETCH(QString, expected);
        // The rows give the old and new names as plain text. Escapes and brackets belong to the
        // formula and are dealt with by the function under test.
        const ooxml::ColumnRename rename{QStringLiteral("Sales"), oldName, newName};
        QCOMPARE(QString::fromStdString(ooxml::renameColumnReferences(formula.toStdString(), rename, inTable)), expected);
    }

    void rewritesOnlyFormulaTexts_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("expected"); // empty: nothing changes
        // The element is found by its local name whatever the prefix, and the cached value in v
        // stays even though it reads the same.
        QTest::newRow("prefixed, other elements kept") << "<x:c r=\"A1\"><x:f>old*2</x:f><x:v>old</x:v></x:c>"
                                                       << "<x:c r=\"A1\"><x:f>new*2</x:f><x:v>old</x:v></x:c>";
        // The second f uses &quot; where a plain quote would do. As its text does not change, that
        // spelling has to survive. The fx element shows that names are compared whole.
        QTest::newRow("re-encoded only where changed")
            << "<f>\"&lt;\"&amp;old</f><f>&quot;x&quot;</f><formula1>old</formula1><fx>old</fx>"
            << "<f>\"&lt;\"&amp;new</f><f>&quot;x&quot;</f><formula1>new</formula1><fx>old</fx>";
        // An f inside a comment is no element, and self-closing or empty ones have no text to
        // change. The blank in the closing tag is kept.
        QTest::newRow("comments, empty and self-closing") << "<!-- <f>old</f> --><f t=\"shared\" si=\"0\"/><f></f><f>old</f >"
                                                          << "<!-- <f>old</f> --><f t=\"shared\" si=\"0\"/><f></f><f>new</f >";
        // Changed text is written as ordinary escaped text, so the CDATA wrapper goes. The
        // carriage return has to stay a character reference, since an XML parser would turn a raw
        // one into a line feed.
        QTest::newRow("CDATA and CR") << "<f><![CDATA[old]]></f><f>old&#13;</f>" << "<f>new</f><f>new&#13;</f>";
        QTest::newRow("nothing to change") << "<f>other</f><v>old</v>" << "";
    }
    void rewritesOnlyFormulaTexts()
    {
        QFETCH(QString, xml);
        QFETCH(QString, expected);
        const auto result = ooxml::rewriteElementTexts(xml.toStdString(), {"f", "formula1"}, [](const std::string &text) {
            std::string out = text;
            // The position stays at the replaced text. The loop still ends, because "new" contains
            // no "old" to be found again.
            for (std::size_t p = 0; (p = out.find("old", p)) != std::string::npos;)
                out.replace(p, 3, "new");
            return out;
        });
        // No value means that nothing changed, which is what an empty expected text asks for.
        QCOMPARE(result.has_value(), !expected.isEmpty());
        if (result)
            QCOMPARE(QString::fromStdString(*result), expected);
    }

    void headerRenameFollowsEverywhere_data()
    {
        // When the other sheet is first used: a sheet in use follows each rename at once,
        // one read later follows all renames so far when it is read, one never read at save.
        QTest::addColumn<int>("otherSheetReadAfter"); // renames done before; -1: never read
        // -1 never equals the loop counter below, so in this row the second sheet is not read
        // before the save.
        QTest::newRow("other sheet not read") << -1;
        QTest::newRow("other sheet in use before") << 0;
        QTest::newRow("other sheet read in between") << 1;
        QTest::newRow("other sheet read after") << 2;
    }
    void headerRenameFollowsEverywhere()
    {
        QFETCH(int, otherSheetReadAfter);
        const QString path = probe::copyFixture(m_dir, QStringLiteral("structured_refs.xlsx"));
        const QJsonObject before = probe::cells(path);
        const probe::Entries entriesBefore = probe::entries(path);
        const QString otherBefore = probe::part(path, QStringLiteral("xl/worksheets/sheet2.xml"));
        {
            const auto book = Workbook::open(path);
            const QStringList headers{QStringLiteral("Units"), QStringLiteral("Net $ #2")};
            // Runs three times for two renames: the check comes first, so it can fall before,
            // between or after them.
            for (int done = 0; done <= 2; ++done) {
                if (done == otherSheetReadAfter) // a shared formula's dependent, as it reads now
                    QCOMPARE(book->cellFormula(1, 2, 2), done ? QStringLiteral("=SUM(Sales[Units])+ROW()")
                                                              : QStringLiteral("=SUM(Sales[Q1])+ROW()"));
                // Sets B1 and then C1. The second new name contains $ and #, so references to it
                // need brackets and an escape.
                if (done < 2)
                    book->setCellText(0, 1, 2 + done, headers[done]);
            }
            book->save();
        }

        const auto f = [](const char *formula) { return probe::cell("f", QString::fromUtf8(formula)); };
        // The header cell holds the plain name Net $ #2; inside a formula its # is written with a
        // tick in front.
        const QJsonArray sum = f("=Sales[[#This Row],[Units]]+Sales[[#This Row],[Net $ '#2]]");
        const QJsonArray shared = f("=SUM(Sales[Units])+ROW()");
        // The object lists the cells expected to differ from the earlier snapshot, by sheet, with
        // their new content.
        probe::compareCells(before, probe::cells(path), QJsonObject{
            {"Data", QJsonObject{{"B1", probe::cell("s", "Units")}, {"C1", probe::cell("s", "Net $ #2")},
                                 {"D2", sum}, {"D3", sum}, {"F2", f("=SUM(Sales[Units])*10")},
                                 {"B4", f("=SUBTOTAL(109,[Units])")}, {"C4", f("=SUBTOTAL(109,Sales[[Net $ '#2]])")},
                                 {"D4", f("=SUM(Sales[[Units]:[Sum]])")}}},
            {"Other", QJsonObject{{"A1", f("=SUM(Sales[Units])")}, {"A2", f("=Sales[[#Headers],[Units]]")},
                                  {"A3", f("=SUM(Sales[[Units]:[Sum]])")}, {"A5", f("=SUM(Sales[Units]*2)")},
                                  {"A7", f("=SUM(sales[Units])")}, {"B1", shared}, {"B2", shared}, {"B3", shared}}}});
        QCOMPARE(probe::tables(path)[QStringLiteral("Data")].toObject()[QStringLiteral("Sales")].toArray().toVariantList(),
                 QVariantList({"Item", "Units", "Net $ #2", "Sum"}));
        const QString table = probe::part(path, QStringLiteral("xl/tables/table1.xml"));
        // The table part holds formulas of its own, for a calculated column and the totals row. If
        // they stayed behind, new rows would still be filled with the old names.
        QVERIFY2(table.contains(QLatin1String("<calculatedColumnFormula>Sales[[#This Row],[Units]]+Sales[[#This Row],[Net $ '#2]]"
                                              "</calculatedColumnFormula><totalsRowFormula>SUM(Sales[[Units]:[Sum]])</totalsRowFormula>")),
                 qPrintable(table));
        const QString workbook = probe::part(path, QStringLiteral("xl/workbook.xml"));
        QVERIFY2(workbook.contains(QLatin1String("<definedName name=\"Firsts\">Sales[Units]</definedName>")), qPrintable(workbook));

        // The other sheet: only the formula texts changed (conditional format and data
        // validation included); cached values and every other byte stay.
        QString expected = otherBefore;
        // The characters around each formula keep the patterns apart: the first matches only a
        // text that ends right after the sum, so the shared formula with ROW() is left to the
        // second.
        const QList<QPair<const char *, const char *>> edits{
            {">SUM(Sales[Q1])<", ">SUM(Sales[Units])<"},
            {">SUM(Sales[Q1])+ROW()<", ">SUM(Sales[Units])+ROW()<"},
            {"Sales[[#Headers],[Q1]]", "Sales[[#Headers],[Units]]"},
            {"SUM(Sales[[Q1]:[Sum]])", "SUM(Sales[[Units]:[Sum]])"},
            {"SUM(Sales[Q1]*2)", "SUM(Sales[Units]*2)"},
            {"SUM(sales[q1])", "SUM(sales[Units])"},
            {"A1&gt;SUM(Sales[Q1])", "A1&gt;SUM(Sales[Units])"},
            {"<formula1>Sales[Q1]</formula1>", "<formula1>Sales[Units]</formula1>"}};
        for (const auto &[from, to] : edits) {
            // Each pattern has to occur in the original, or its edit would do nothing and the
            // comparison below would no longer cover that place.
            QVERIFY2(expected.contains(QLatin1String(from)), from);
            expected.replace(QLatin1String(from), QLatin1String(to));
        }
        QCOMPARE(probe::part(path, QStringLiteral("xl/worksheets/sheet2.xml")), expected);

        // The calculation chain goes (Excel rebuilds it); the other table, the sheet without
        // references and the rest are copied as they were.
        const probe::Entries after = probe::entries(path);
        QStringList order = entriesBefore.order;
        order.removeAll(QStringLiteral("xl/calcChain.xml"));
        QCOMPARE(after.order, order);
        // The relationships and content types change because the calculation chain's entries go,
        // and the shared strings because the headers have new texts.
        const QStringList changed{"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml", "xl/tables/table1.xml",
                                  "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "[Content_Types].xml", "xl/sharedStrings.xml"};
        // Checks both ways: a part in the list has to differ from before, and a part outside it
        // has to be the same.
        for (const QString &name : order)
            QVERIFY2((after.raw[name] == entriesBefore.raw[name]) != changed.contains(name), qPrintable(name));
    }

    void libreOfficeComputesTheSameValues()
    {
        // Without LibreOffice there is nothing to compare, so the test is skipped and not failed.
        if (HostProcess::findExecutable(QStringLiteral("soffice")).isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        const QString before = probe::copyFixture(m_dir, QStringLiteral("structured_refs.xlsx"), QStringLiteral("before.xlsx"));
        const QString after = probe::copyFixture(m_dir, QStringLiteral("structured_refs.xlsx"), QStringLiteral("after.xlsx"));
        {
            // Two columns swap their names, then one is renamed again: the references follow
            // each step in order and end where they began.
            const auto book = Workbook::open(after);
            // X serves as a stopover, because two columns of a table can't share a name. A
            // reference to Q1 becomes X here and must not be caught when the other column takes
            // the name Q1 next. It then follows X to Q'2 [x], while the last step moves only the
            // other column.
            book->setCellText(0, 1, 2, QStringLiteral("X"));
            book->setCellText(0, 1, 3, QStringLiteral("Q1"));
            book->setCellText(0, 1, 2, QStringLiteral("Q'2 [x]"));
            book->setCellText(0, 1, 3, QStringLiteral("Net $ #2"));
            book->save();
        }
        QCOMPARE(probe::cells(after)[QStringLiteral("Other")].toObject()[QStringLiteral("A1")].toArray(),
                 probe::cell("f", QStringLiteral("=SUM(Sales[[Q''2 '[x']]])")));
        QJsonObject values = libreOfficeValues({before, after});
        // LibreOffice computes no reference without a table name: the totals row's "[Q1]" is
        // an error before and after, of one kind or another.
        for (const QString &file : values.keys()) {
            // Replaces the second field of the line starting with Total by a question mark in both
            // files, so the kind of error shown there doesn't count.
            QJsonObject sheets = values[file].toObject();
            sheets[QStringLiteral("Data")] = sheets[QStringLiteral("Data")].toString().replace(
                QRegularExpression(QStringLiteral("\\nTotal,[^,\\n]*,")), QStringLiteral("\nTotal,?,"));
            values[file] = sheets;
        }
        QJsonObject expected = values[QStringLiteral("before.xlsx")].toObject();
        // Also catches a failed run, which would have returned no sheets at all.
        QCOMPARE(expected.keys(), QStringList({"Data", "Other", "Plain"}));
        QVERIFY2(expected[QStringLiteral("Other")].toString().startsWith(QLatin1String("3,4\nQ1,5\n66,6\n")),
                 qPrintable(expected[QStringLiteral("Other")].toString())); // computed, not cached zeros
        // Only the headers show other names.
        const auto replaceFirst = [&](const char *sheet, const char *from, const char *to) {
            // Changes the first occurrence only, as the same text may also occur further on as
            // data. A QVERIFY in a lambda records the failure but leaves only the lambda, so the
            // test itself goes on.
            QString text = expected[QLatin1String(sheet)].toString();
            QVERIFY(text.contains(QLatin1String(from)));
            text.replace(text.indexOf(QLatin1String(from)), int(qstrlen(from)), QLatin1String(to));
            expected[QLatin1String(sheet)] = text;
        };
        replaceFirst("Data", "Item,Q1,Q'2 [x],Sum,", "Item,Q'2 [x],Net $ #2,Sum,");
        replaceFirst("Other", "\nQ1,5\n", "\nQ'2 [x],5\n");
        // With the header texts replaced in the expectation, the remaining values have to be the
        // same as before the renames.
        QCOMPARE(values[QStringLiteral("after.xlsx")].toObject(), expected);
    }

    // A header whose name ends in a blank, as Excel keeps it: every reference follows the
    // rename, and LibreOffice computes the same values before and after.
    void columnNameEndingInABlank()
    {
        const QString before = probe::copyFixture(m_dir, QStringLiteral("structured_refs_blank.xlsx"), QStringLiteral("blank_before.xlsx"));
        const QString after = probe::copyFixture(m_dir, QStringLiteral("structured_refs_blank.xlsx"), QStringLiteral("blank_after.xlsx"));
        {
            const auto book = Workbook::open(after);
            // The header read "Gender " with a blank at its end; that blank has to be matched in
            // the references and must not be left behind after the new name.
            book->setCellText(0, 1, 2, QStringLiteral("Sex"));
            book->save();
        }
        const auto f = [](const char *formula) { return probe::cell("f", QString::fromUtf8(formula)); };
        const QJsonArray label = f("=Member_Data[[#This Row],[Sex]]&\"!\"");
        // Covers the column on its own, after a keyword, at the end of a range and in the
        // calculated column, which appears in C2 and C3.
        probe::compareCells(probe::cells(before), probe::cells(after), QJsonObject{
            {"Members", QJsonObject{{"B1", probe::cell("s", "Sex")}, {"C2", label}, {"C3", label},
                                    {"E1", f("=COUNTA(Member_Data[[Sex]])")},
                                    {"E2", f("=COUNTIF(Member_Data[[#Data],[Sex]],\"F\")")},
                                    {"E3", f("=ROWS(Member_Data[[Name]:[Sex]])")}}}});
        QCOMPARE(probe::tables(after)[QStringLiteral("Members")].toObject()[QStringLiteral("Member_Data")].toArray().toVariantList(),
                 QVariantList({"Name", "Sex", "Label"}));
        // The part is compared as raw XML, so the formula's & appears as &amp; here.
        QVERIFY(probe::part(after, QStringLiteral("xl/tables/table1.xml"))
                    .contains(QLatin1String("<calculatedColumnFormula>Member_Data[[#This Row],[Sex]]&amp;\"!\"</calculatedColumnFormula>")));
        // The skip comes after the checks on the file, so those count even without LibreOffice.
        if (HostProcess::findExecutable(QStringLiteral("soffice")).isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        const QJsonObject values = libreOfficeValues({before, after});
        QString expected = values[QStringLiteral("blank_before.xlsx")].toObject()[QStringLiteral("Members")].toString();
        // Confirms that the header still has its blank before the rename and that the formulas in
        // the last column were computed.
        QVERIFY2(expected.startsWith(QLatin1String("Name,Gender ,Label,,2\nAnn,F,F!,,1\nBo,M,M!,,2\n")), qPrintable(expected));
        expected.replace(QLatin1String("Gender "), QLatin1String("Sex"));
        QCOMPARE(values[QStringLiteral("blank_after.xlsx")].toObject()[QStringLiteral("Members")].toString(), expected);
    }

private:
    // Keeps the copies until the test object is destroyed, when the directory is removed with
    // them.
    QTemporaryDir m_dir;
};

// The tests need no window system, so a core application is enough.
QTEST_GUILESS_MAIN(StructuredRefsTest)
#include "tst_wb_structrefs.moc"
