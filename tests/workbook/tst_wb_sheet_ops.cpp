// Sheet operations of .xlsx and .xls workbooks: the active sheet. Fixtures from xlsxwriter and
// LibreOffice (make_sheet_ops_fixtures.py); results read by openpyxl/olefile and LibreOffice.
#include "probe.h"
#include "sheet_ops.h"
#include "workbook.h"
#include "ooxml/sheet_views.h"

#include <QTemporaryDir>
#include <QtTest>

using wb::Workbook;

class SheetOpsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Files saved by the tests, for one LibreOffice run at the end: path -> expected active sheet.
    QMap<QString, QString> m_activated;

    QString copy(const QString &fixture, const QString &as)
    {
        return probe::copyFixture(m_dir, fixture, as);
    }

private slots:
    void activateSheet_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("xlsx") << QStringLiteral("sheet_ops.xlsx");
        QTest::newRow("xls") << QStringLiteral("../xls/sheet_ops.xls");
    }
    void activateSheet()
    {
        QFETCH(QString, fixture);
        const QString path = copy(fixture, QStringLiteral("activate_") + QFileInfo(fixture).fileName());
        const QJsonObject before = sheetops::views(path);
        QCOMPARE(before[QStringLiteral("active")].toInt(), 1);
        {
            const auto book = Workbook::open(path);
            book->setActiveSheet(3);
            QCOMPARE(book->activeSheet(), 3);
            QVERIFY(book->isModified());
            book->save();
        }
        QJsonObject after = sheetops::views(path);
        QCOMPARE(after[QStringLiteral("active")].toInt(), 3);
        QCOMPARE(after[QStringLiteral("selected")].toArray(), (QJsonArray{false, false, false, true}));
        QCOMPARE(Workbook::open(path)->activeSheet(), 3);
        m_activated[path] = QStringLiteral("Notes");

        // Back to the first sheet, through Save As into a second file.
        const QString second = m_dir.filePath(QStringLiteral("first_") + QFileInfo(fixture).fileName());
        {
            const auto book = Workbook::open(path);
            book->setActiveSheet(0);
            book->saveAs(second);
        }
        after = sheetops::views(second);
        QCOMPARE(after[QStringLiteral("active")].toInt(), 0);
        QCOMPARE(after[QStringLiteral("selected")].toArray(), (QJsonArray{true, false, false, false}));
        m_activated[second] = QStringLiteral("Summary");
    }

    void hiddenOrMissingSheetsAreRefused_data() { activateSheet_data(); }
    void hiddenOrMissingSheetsAreRefused()
    {
        QFETCH(QString, fixture);
        const QString path = copy(fixture, QStringLiteral("refuse_") + QFileInfo(fixture).fileName());
        const QByteArray hash = probe::fileHash(path);
        const auto book = Workbook::open(path);
        QVERIFY_EXCEPTION_THROWN(book->setActiveSheet(2), wb::WriteRefused); // Hidden
        QVERIFY_EXCEPTION_THROWN(book->setActiveSheet(4), wb::Error);
        QVERIFY_EXCEPTION_THROWN(book->setActiveSheet(-1), wb::Error);
        QCOMPARE(book->activeSheet(), 1);
        QVERIFY(!book->isModified());
        book->save();
        QCOMPARE(probe::fileHash(path), hash);
    }

    // The tab flag in sheet parts as other producers write them (hand-written parts).
    void tabSelectedInSheetParts_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("expected"); // empty: unchanged
        const QString ns = QStringLiteral(" xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"");
        QTest::newRow("select") << "<worksheet" + ns + "><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews><sheetData/></worksheet>" << true
                                << "<worksheet" + ns + "><sheetViews><sheetView workbookViewId=\"0\" tabSelected=\"1\"/></sheetViews><sheetData/></worksheet>";
        QTest::newRow("deselect") << "<worksheet" + ns + "><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"><selection activeCell=\"B2\"/></sheetView></sheetViews><sheetData/></worksheet>" << false
                                  << "<worksheet" + ns + "><sheetViews><sheetView workbookViewId=\"0\"><selection activeCell=\"B2\"/></sheetView></sheetViews><sheetData/></worksheet>";
        QTest::newRow("already") << "<worksheet" + ns + "><sheetViews><sheetView tabSelected=\"true\" workbookViewId=\"0\"/></sheetViews><sheetData/></worksheet>" << true << QString();
        QTest::newRow("not selected, no views") << "<worksheet" + ns + "><sheetData/></worksheet>" << false << QString();
        QTest::newRow("no views") << "<?xml version=\"1.0\"?>\n<worksheet" + ns + "><sheetPr><tabColor rgb=\"FFFF0000\"/></sheetPr><dimension ref=\"A1\"/><sheetFormatPr defaultRowHeight=\"15\"/><sheetData/></worksheet>" << true
                                  << "<?xml version=\"1.0\"?>\n<worksheet" + ns + "><sheetPr><tabColor rgb=\"FFFF0000\"/></sheetPr><dimension ref=\"A1\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/><sheetData/></worksheet>";
        QTest::newRow("empty views, prefixed") << "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetViews/><x:sheetData/></x:worksheet>" << true
                                               << "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetViews><x:sheetView tabSelected=\"1\" workbookViewId=\"0\"/></x:sheetViews><x:sheetData/></x:worksheet>";
        QTest::newRow("chartsheet") << "<chartsheet" + ns + "><sheetPr/><drawing r:id=\"rId1\" xmlns:r=\"r\"/></chartsheet>" << true
                                    << "<chartsheet" + ns + "><sheetPr/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews><drawing r:id=\"rId1\" xmlns:r=\"r\"/></chartsheet>";
    }
    void tabSelectedInSheetParts()
    {
        QFETCH(QString, xml);
        QFETCH(bool, selected);
        QFETCH(QString, expected);
        std::string bytes = xml.toStdString();
        QCOMPARE(wb::ooxml::setTabSelected(bytes, selected), !expected.isEmpty());
        QCOMPARE(QString::fromStdString(bytes), expected.isEmpty() ? xml : expected);
    }

    void libreOfficeReadsEveryResult()
    {
        QVERIFY(!m_activated.isEmpty());
        QJsonArray files;
        for (const QString &path : m_activated.keys())
            files << path;
        files << probe::fixturePath(QStringLiteral("sheet_ops.xlsx"));
        const QJsonObject read = sheetops::libreOffice(QJsonObject{{"dump", files}})[QStringLiteral("dump")].toObject();
        const QJsonObject fixture = read[probe::fixturePath(QStringLiteral("sheet_ops.xlsx"))].toObject();
        QVERIFY(!fixture.isEmpty());
        for (const QString &path : m_activated.keys()) {
            const QJsonObject book = read[path].toObject();
            QVERIFY2(!book.isEmpty(), qPrintable(path + " was not read"));
            // LibreOffice's .xls import opens hidden documents on their first sheet whatever the
            // file says (its own .xls files too): the views probe judges those.
            if (path.endsWith(QLatin1String(".xlsx")))
                QCOMPARE(book[QStringLiteral("active")].toString(), m_activated[path]);
            // Every cell computes as in the fixture.
            QCOMPARE(book[QStringLiteral("cells")].toObject(), fixture[QStringLiteral("cells")].toObject());
        }
    }
};

QTEST_GUILESS_MAIN(SheetOpsTest)
#include "tst_wb_sheet_ops.moc"
