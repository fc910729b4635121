// Big sheets are read on two threads: the cell table is indexed in two halves side by side,
// and cells are parsed ahead of the reader. Every cell must be visited once, in order, with
// the text cellText gives, also while the visitor writes cells; a visitor that throws must
// leave the workbook readable; a second half started inside a comment or CDATA section, or
// on rows that name no number, must not change what is read, and a damaged sheet must be
// refused as it is without the split. The workbooks are written when the suite starts
// (make_read_ahead_books.py: xlsxwriter, and zipfile for hand-written layouts).
#include "probe.h"
#include "workbook.h"

#include <stdexcept>
#include <vector>

using namespace wb;

namespace {

struct Visit
{
    int row, column;
    QString text;
};

std::vector<Visit> visitAll(Workbook &book, const CellRange &range)
{
    std::vector<Visit> seen;
    book.forEachCell(0, range, [&](int row, int column, const QString &text) { seen.push_back({row, column, text}); });
    return seen;
}

} // namespace

class ReadAheadTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString copyOf(const QString &name)
    {
        const QString target = m_dir.filePath(QStringLiteral("copy-") + name);
        QFile::remove(target);
        QFile::copy(m_dir.filePath(name), target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }

private slots:
    void initTestCase()
    {
        HostProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(WB_READ_AHEAD_BOOKS), m_dir.path()});
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    }

    void books_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("shared strings") << "shared.xlsx";
        QTest::newRow("inline strings") << "inline.xlsx";
    }

    void visitsEveryCellAsCellTextReadsIt_data() { books_data(); }
    void visitsEveryCellAsCellTextReadsIt()
    {
        QFETCH(QString, name);
        const auto book = Workbook::open(m_dir.filePath(name));
        const CellRange all = book->usedRange(0);
        QCOMPARE(all.bottom, 4000);
        for (const CellRange &range : {all, CellRange{100, 3, 3000, 9}}) {
            const std::vector<Visit> seen = visitAll(*book, range);
            std::size_t expected = 0;
            for (int r = range.top; r <= range.bottom; ++r)
                for (int c = range.left; c <= range.right; ++c)
                    expected += !book->cellText(0, r, c).isEmpty();
            QCOMPARE(seen.size(), expected);
            for (std::size_t i = 0; i < seen.size(); ++i) {
                const Visit &v = seen[i];
                if (i > 0)
                    QVERIFY(v.row > seen[i - 1].row || (v.row == seen[i - 1].row && v.column > seen[i - 1].column));
                QVERIFY(v.row >= range.top && v.row <= range.bottom && v.column >= range.left && v.column <= range.right);
                QCOMPARE(v.text, book->cellText(0, v.row, v.column));
            }
        }
        const std::vector<Visit> seen = visitAll(*book, all);
        QCOMPARE(seen.front().text, QStringLiteral("text 0"));
        QCOMPARE(book->cellText(0, 4000, 4), QStringLiteral("2034-12-13")); // a date, by its format
        QCOMPARE(book->cellText(0, 2, 11), QStringLiteral("_x0041_ 1"));    // written escaped, read as typed
    }

    // The replacer's pattern: each visited cell may be rewritten at once. Cells written before
    // the visit are seen with their new text; everything else as it was read.
    void writesWhileVisiting_data() { books_data(); }
    void writesWhileVisiting()
    {
        QFETCH(QString, name);
        const QString path = copyOf(name);
        const auto original = Workbook::open(m_dir.filePath(name));
        auto book = Workbook::open(path);
        for (int c = 1; c <= 12; ++c)
            book->setCellText(0, 2000, c, QStringLiteral("before %1").arg(c));
        int written = 0, visited = 0;
        book->forEachCell(0, book->usedRange(0), [&](int row, int column, const QString &text) {
            ++visited;
            if (row == 2000)
                QCOMPARE(text, QStringLiteral("before %1").arg(column));
            else
                QCOMPARE(text, original->cellText(0, row, column));
            if (column == 1 || (column == 9 && row % 5 == 0)) {
                book->setCellText(0, row, column, text + QStringLiteral("!"));
                ++written;
            }
        });
        QVERIFY(visited > 40000);
        book->save();
        const QJsonObject sheet = probe::cells(path).value(QStringLiteral("Data")).toObject();
        QCOMPARE(sheet.value(QStringLiteral("A1")).toArray().at(1).toString(), QStringLiteral("text 0!"));
        QCOMPARE(sheet.value(QStringLiteral("I3000")).toArray().at(1).toString(), QStringLiteral("中文 3!"));
        QCOMPARE(sheet.value(QStringLiteral("A2000")).toArray().at(1).toString(), QStringLiteral("before 1!"));
        QCOMPARE(sheet.value(QStringLiteral("B4000")).toArray().at(1).toString(), QStringLiteral("4998.75"));
        QCOMPARE(written, 4000 + 800);
    }

    void splitIndex_data()
    {
        QTest::addColumn<QString>("variant");
        for (const char *v : {"plain", "comment", "cdata", "implicit"})
            QTest::newRow(v) << QString::fromLatin1(v);
    }
    void splitIndex()
    {
        QFETCH(QString, variant);
        const auto book = Workbook::open(m_dir.filePath(QStringLiteral("split-%1.xlsx").arg(variant)));
        const CellRange used = book->usedRange(0);
        // The rows after a comment or CDATA section are numbered 10,000 higher; the rows
        // inside them are text.
        const bool trapped = variant == QLatin1String("comment") || variant == QLatin1String("cdata");
        QCOMPARE(used.top, 1);
        QCOMPARE(used.bottom, trapped ? 130000 : 120000);
        QCOMPARE(used.right, 2);
        int cells = 0, trap = 0;
        book->forEachCell(0, used, [&](int row, int column, const QString &text) {
            ++cells;
            if (text.startsWith(QLatin1String("<row")))
                ++trap; // the CDATA section's text, in column A of its row
            else
                QCOMPARE(text, column == 1 ? QString::number(row) : QStringLiteral("row %1").arg(row));
        });
        QCOMPARE(trap, variant == QLatin1String("cdata") ? 1 : 0);
        QCOMPARE(cells, 240000 + trap);
        QCOMPARE(book->cellText(0, 120000, 2), QStringLiteral("row 120000"));
        QCOMPARE(book->cellText(0, 60001, 1), QStringLiteral("60001"));
    }

    void splitIndexRefusesADamagedSheet_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("reason");
        QTest::newRow("rows going back in the middle") << "backwards" << "rows out of order";
        QTest::newRow("cells out of order near the end") << "damaged" << "cells out of order";
    }
    void splitIndexRefusesADamagedSheet()
    {
        QFETCH(QString, variant);
        QFETCH(QString, reason);
        QString message;
        try {
            const auto book = Workbook::open(m_dir.filePath(QStringLiteral("split-%1.xlsx").arg(variant)));
            book->usedRange(0);
        } catch (const Error &e) {
            message = QString::fromUtf8(e.what());
        }
        QVERIFY2(message.contains(reason), qPrintable(message));
    }

    void visitorThatThrows()
    {
        const auto book = Workbook::open(m_dir.filePath(QStringLiteral("shared.xlsx")));
        const CellRange all = book->usedRange(0);
        int visited = 0;
        QVERIFY_EXCEPTION_THROWN(book->forEachCell(0, all, [&](int, int, const QString &) {
            if (++visited == 20000)
                throw std::runtime_error("stop");
        }), std::runtime_error);
        QCOMPARE(visited, 20000);
        QVERIFY(visitAll(*book, all).size() > 40000);
    }
};

QTEST_GUILESS_MAIN(ReadAheadTest)
#include "tst_wb_read_ahead.moc"
