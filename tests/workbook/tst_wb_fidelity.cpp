// What Excel would repair must not happen: calc chain, shared and array formulas, tables,
// protection, formulas written on purpose.
#include "probe.h"
#include "workbook.h"

using namespace wb;

// Most tests here follow one path: copy a fixture into m_dir, snapshot its cells with
// probe::cells, edit and save through Workbook, then let probe::compareCells check that the saved
// file differs from the snapshot in the listed edits alone. Tests that save nothing open the
// fixture itself. Sheet indexes count from 0, rows and columns from 1, so (0, 1, 3) is C1 on the
// first sheet.
class FidelityTest : public QObject
{
    Q_OBJECT

private:
    // File names in here are reused, by the rows of a data-driven test and by the two tests that
    // write calc.xlsx, so each test relies on copyFixture to put a fresh copy in place first.
    QTemporaryDir m_dir;

private slots:
    void overwritingAFormulaDropsTheCalcChain()
    {
        const QString path = probe::copyFixture(m_dir, QStringLiteral("shared_formulas.xlsx"), QStringLiteral("calc.xlsx"));
        const QJsonObject before = probe::cells(path);
        {
            // The block ends the book's scope before the file is read back, so what follows judges
            // the saved file and not the state in memory.
            const auto book = Workbook::open(path);
            book->setCellText(0, 1, 3, QStringLiteral("no formula")); // C1: =SUM(A1:A4)
            book->save();
        }
        const probe::Entries e = probe::entries(path);
        // The calc chain lists the cells that hold formulas, and an entry for C1 would now point
        // at plain text. Dropping the part is allowed because Excel rebuilds it, but its
        // relationship and its content type must go as well, or the package would refer to a part
        // that isn't there.
        QVERIFY(!e.order.contains(QStringLiteral("xl/calcChain.xml")));
        QVERIFY(!probe::part(path, QStringLiteral("xl/_rels/workbook.xml.rels")).contains(QLatin1String("calcChain")));
        QVERIFY(!probe::part(path, QStringLiteral("[Content_Types].xml")).contains(QLatin1String("calcChain")));
        // The expected edits are keyed by sheet name, then by cell reference. The kinds used in
        // these tests are "s" for text, "n" for a number and "f" for a formula.
        probe::compareCells(before, probe::cells(path),
                            QJsonObject{{QStringLiteral("Formulas"), QJsonObject{{QStringLiteral("C1"), probe::cell("s", QStringLiteral("no formula"))}}}});
    }

    void sharedFormulaMasterMoves_data()
    {
        QTest::addColumn<int>("row"); // the B cell overwritten
        QTest::addColumn<QString>("newMaster");
        // B1 holds the formula for the group B1:B4. Once it is overwritten, B2 has to take over:
        // the range shrinks to B2:B4 and the formula is restated for row 2, so the relative A1
        // becomes A2 while $A$1 stays.
        QTest::newRow("master") << 1 << "<f t=\"shared\" si=\"0\" ref=\"B2:B4\">A2*10+$A$1</f>";
        // An empty newMaster means B1 keeps its role, so the sheet's markup isn't searched for a
        // new one.
        QTest::newRow("dependent") << 3 << "";
        QTest::newRow("last dependent") << 4 << "";
    }
    void sharedFormulaMasterMoves()
    {
        QFETCH(int, row);
        QFETCH(QString, newMaster);
        const QString path = probe::copyFixture(m_dir, QStringLiteral("shared_formulas.xlsx"), QStringLiteral("shared.xlsx"));
        const QJsonObject before = probe::cells(path);
        {
            const auto book = Workbook::open(path);
            book->setCellText(0, row, 2, QStringLiteral("7"));
            // The rest of the group still reads its own formula, before and after saving.
            for (int r = 1; r <= 4; ++r)
                if (r != row)
                    QCOMPARE(book->cellFormula(0, r, 2), QStringLiteral("=A%1*10+$A$1").arg(r));
            book->save();
            // Asked again on the same open book, because saving must not leave it resolving
            // dependents through the master that was replaced.
            for (int r = 1; r <= 4; ++r)
                if (r != row)
                    QCOMPARE(book->cellFormula(0, r, 2), QStringLiteral("=A%1*10+$A$1").arg(r));
        }
        // openpyxl translates dependents from their master: every other formula is unchanged.
        const QString ref = QStringLiteral("B%1").arg(row);
        // The "7" went in as text but is expected back as a number: setCellText picks the cell
        // type from what is typed.
        probe::compareCells(before, probe::cells(path),
                            QJsonObject{{QStringLiteral("Formulas"), QJsonObject{{ref, probe::cell("n", QStringLiteral("7"))}}}});
        if (!newMaster.isEmpty())
            QVERIFY(probe::part(path, QStringLiteral("xl/worksheets/sheet1.xml")).contains(newMaster));
    }

    void writingWhileScanning()
    {
        // A visitor that writes: over the shared master (which moves the master and scans the
        // group from inside the scan) and removing a cell the scan has yet to reach.
        const QString path = probe::copyFixture(m_dir, QStringLiteral("shared_formulas.xlsx"), QStringLiteral("scan.xlsx"));
        const QJsonObject before = probe::cells(path);
        QStringList seen;
        {
            const auto book = Workbook::open(path);
            // D9 lies beyond the fixture's data and exists only so that the visitor can remove it
            // before the scan arrives there.
            book->setCellText(0, 9, 4, QStringLiteral("doomed"));
            book->forEachCell(0, CellRange{1, 1, 9, 4}, [&](int row, int column, const QString &text) {
                seen << text;
                if (row == 1 && column == 2)
                    book->setCellText(0, 1, 2, QStringLiteral("master gone"));
                // An empty text removes the cell. This happens at A1, the first cell visited, so
                // D9 is gone long before row 9.
                if (row == 1 && column == 1)
                    book->setCellText(0, 9, 4, QString());
            });
            book->save();
        }
        // The order is row by row, left to right. B1 still reports "11" because its text was
        // handed over before the visitor replaced it, the other B cells keep their values (2*10+1
        // is 21), and "doomed" never shows up.
        QCOMPARE(seen, (QStringList{"1", "11", "10", "2", "21", "3", "31", "4", "41"}));
        // D9 was added and removed before the save, so B1 is the only difference left.
        QJsonObject edits{{QStringLiteral("B1"), probe::cell("s", QStringLiteral("master gone"))}};
        probe::compareCells(before, probe::cells(path), QJsonObject{{QStringLiteral("Formulas"), edits}});
    }

    void arrayFormulaRefusesPartialWrites_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("refused");
        QTest::newRow("array master") << 1 << 2 << true;
        QTest::newRow("inside array") << 2 << 2 << true;
        // A one-cell array in C1 is replaced whole by the write, so nothing of it is left behind.
        // B1 and B2 belong to a larger array, which a write to one cell would break up.
        QTest::newRow("single-cell array") << 1 << 3 << false;
        QTest::newRow("beside array") << 4 << 2 << false;
    }
    void arrayFormulaRefusesPartialWrites()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(bool, refused);
        const auto book = Workbook::open(probe::fixturePath(QStringLiteral("arrays.xlsx")));
        bool threw = false;
        // Caught by hand because the data row decides whether a refusal is due, and because the
        // message must say what stood in the way.
        try {
            book->setCellText(0, row, column, QStringLiteral("x"));
        } catch (const WriteRefused &e) {
            threw = true;
            QVERIFY(e.message().contains(QLatin1String("array formula")));
        }
        QCOMPARE(threw, refused);
        // A refused write must leave the book unmodified, and an accepted one must mark it.
        QCOMPARE(book->isModified(), !refused);
    }

    void tableHeaderRenamesColumn_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("shown");
        QTest::newRow("renamed") << 2 << "Full name" << QStringList{"Full name", "Age", "City"} << "Full name";
        // Column names in a table must differ by more than case. "NAME" collides with the existing
        // "Name", so it gets the first free number.
        QTest::newRow("clash gets a number") << 3 << "NAME" << QStringList{"Name", "NAME2", "City"} << "NAME2";
        QTest::newRow("numbers stay text") << 4 << "5" << QStringList{"Name", "Age", "5"} << "5";
        // A header can't be empty, so a default name is filled in. The table starts in column B,
        // which makes sheet column 3 its second column: hence Column2.
        QTest::newRow("emptied") << 3 << "" << QStringList{"Name", "Column2", "City"} << "Column2";
    }
    void tableHeaderRenamesColumn()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QStringList, columns);
        QFETCH(QString, shown);
        const QString path = probe::copyFixture(m_dir, QStringLiteral("table.xlsx"), QStringLiteral("table.xlsx"));
        const QJsonObject before = probe::cells(path);
        {
            const auto book = Workbook::open(path);
            book->setCellText(0, 2, column, text);
            // The header cell must show the adjusted name and not the typed one, since Excel
            // expects the cell and the table's column name to agree.
            QCOMPARE(book->cellText(0, 2, column), shown);
            book->setCellText(0, 3, column, QStringLiteral("data row")); // not a header: no rename
            book->save();
        }
        QCOMPARE(probe::tables(path)[QStringLiteral("Table")].toObject()[QStringLiteral("People")].toArray().toVariantList(),
                 QVariant(columns).toList());
        // Column 2 gives "B". One letter is enough for the columns used here.
        const QString header = QString(QChar('A' + column - 1)) + QStringLiteral("2");
        const QString body = QString(QChar('A' + column - 1)) + QStringLiteral("3");
        probe::compareCells(before, probe::cells(path),
                            QJsonObject{{QStringLiteral("Table"), QJsonObject{{header, probe::cell("s", shown)},
                                                                              {body, probe::cell("s", QStringLiteral("data row"))}}}});
    }

    void protectedSheetRefusesLockedCells()
    {
        const QString path = probe::copyFixture(m_dir, QStringLiteral("protected.xlsx"), QStringLiteral("protected.xlsx"));
        const auto book = Workbook::open(path);
        QVERIFY_EXCEPTION_THROWN(book->setCellText(0, 1, 1, QStringLiteral("x")), WriteRefused);       // locked
        QVERIFY_EXCEPTION_THROWN(book->setCellText(0, 5, 5, QStringLiteral("x")), WriteRefused);       // absent: default locked
        QVERIFY_EXCEPTION_THROWN(book->setCellFormula(0, 1, 1, QStringLiteral("=1")), WriteRefused);
        // Checked after three refusals in a row and before the first allowed write, which would
        // set the flag.
        QVERIFY(!book->isModified());
        book->setCellText(0, 2, 1, QStringLiteral("unlocked cell")); // A2 is formatted unlocked
        book->setCellText(1, 1, 1, QStringLiteral("other sheet"));    // not protected
        book->save();
        const QJsonObject cells = probe::cells(path);
        // A cell comes back from the probe as an array whose second item is its value.
        QCOMPARE(cells[QStringLiteral("Locked")].toObject()[QStringLiteral("A2")].toArray()[1].toString(), QStringLiteral("unlocked cell"));
        QCOMPARE(cells[QStringLiteral("Free")].toObject()[QStringLiteral("A1")].toArray()[1].toString(), QStringLiteral("other sheet"));
    }

    void chartSheetRefusesWrites()
    {
        const auto book = Workbook::open(probe::fixturePath(QStringLiteral("values.xlsx")));
        // Sheet index 3 is a chart sheet, which has no cell grid to write into.
        QVERIFY_EXCEPTION_THROWN(book->setCellText(3, 1, 1, QStringLiteral("x")), WriteRefused);
    }

    void formulasWrittenOnPurpose()
    {
        const QString path = probe::copyFixture(m_dir, QStringLiteral("values.xlsx"), QStringLiteral("formula.xlsx"));
        const QJsonObject before = probe::cells(path);
        {
            const auto book = Workbook::open(path);
            // The quotes, the ampersand and the angle brackets need escaping in the sheet's XML
            // and must read back unchanged.
            book->setCellFormula(1, 2, 1, QStringLiteral("=A3*2&\"<x>\""));
            book->setCellFormula(1, 3, 1, QStringLiteral("plain text"));  // no "=": a value
            book->setCellFormula(1, 4, 1, QStringLiteral("12"));
            QCOMPARE(book->cellFormula(1, 2, 1), QStringLiteral("=A3*2&\"<x>\""));
            QCOMPARE(book->cellText(1, 2, 1), QString()); // no cached value until Excel calculates
            // XML 1.0 can't hold the character U+0001, so the formula is refused up front. A5 is
            // therefore missing from the expected edits below.
            QVERIFY_EXCEPTION_THROWN(book->setCellFormula(1, 5, 1, QStringLiteral("=\"a\x01\"")), WriteRefused);
            // This character takes two UTF-16 units in a QString, and the pair must pass the
            // character check and be saved as one character.
            book->setCellFormula(1, 6, 1, QString::fromUtf8("=\"😀\""));
            book->save();
        }
        probe::compareCells(before, probe::cells(path),
                            QJsonObject{{QStringLiteral("Main"), QJsonObject{{QStringLiteral("A2"), probe::cell("f", QStringLiteral("=A3*2&\"<x>\""))},
                                                                             {QStringLiteral("A3"), probe::cell("s", QStringLiteral("plain text"))},
                                                                             {QStringLiteral("A4"), probe::cell("n", QStringLiteral("12"))},
                                                                             {QStringLiteral("A6"), probe::cell("f", QString::fromUtf8("=\"😀\""))}}}});
        // The new formulas carry no cached values, so the workbook has to ask for a full
        // calculation when it is loaded.
        QVERIFY(probe::part(path, QStringLiteral("xl/workbook.xml")).contains(QLatin1String("fullCalcOnLoad=\"1\"")));
    }

    void calcPropertiesCreatedInPlace()
    {
        // No calcPr yet, prefixed elements: it is created after the sheets, with the prefix.
        const QString path = probe::copyFixture(m_dir, QStringLiteral("strict_prefixed.xlsx"), QStringLiteral("calc.xlsx"));
        {
            const auto book = Workbook::open(path);
            book->setCellFormula(0, 5, 1, QStringLiteral("=B3*2"));
            book->save();
        }
        const QString workbook = probe::part(path, QStringLiteral("xl/workbook.xml"));
        // The schema fixes the order of the workbook's children, and the elements here are bound
        // to the prefix x. A calcPr in another place or without the prefix would make the part
        // invalid.
        QVERIFY2(workbook.contains(QLatin1String("</x:sheets><x:calcPr fullCalcOnLoad=\"1\"/></x:workbook>")), qPrintable(workbook));
        const auto reopened = Workbook::open(path);
        QCOMPARE(reopened->cellFormula(0, 5, 1), QStringLiteral("=B3*2"));
        QCOMPARE(reopened->cellText(0, 3, 2), QStringLiteral("3.5"));
    }

    void mergedCellsSurvive()
    {
        // compareCells includes the merged ranges: a write elsewhere must keep G1:H2.
        const QString path = probe::copyFixture(m_dir, QStringLiteral("values.xlsx"), QStringLiteral("merged.xlsx"));
        const QJsonObject before = probe::cells(path);
        {
            const auto book = Workbook::open(path);
            // Column 7 is G, so this writes G1, the top left cell of the merged range and the one
            // whose text is shown.
            book->setCellText(1, 1, 7, QStringLiteral("still merged"));
            book->save();
        }
        probe::compareCells(before, probe::cells(path),
                            QJsonObject{{QStringLiteral("Main"), QJsonObject{{QStringLiteral("G1"), probe::cell("s", QStringLiteral("still merged"))}}}});
    }
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(FidelityTest)
#include "tst_wb_fidelity.moc"
