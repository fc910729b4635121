// The window speaks Chinese whatever the locale: the failure warning after a run names each
// workbook with its reason in Chinese, and Qt's own buttons are Chinese too.
#include "messagelanguage.h"
#include "widget.h"
#include "windowdriver.h"
#include "xlsxfixture.h"

#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kFinished = QStringLiteral("开始替换(CTRL+SHIFT+H)【替换完成!】");
} // namespace

class WindowLanguageTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString copy(const QString &fixture)
    {
        const QString to = m_dir.filePath(QStringLiteral("订单_") + QFileInfo(fixture).fileName());
        QFile::remove(to);
        return QFile::copy(QStringLiteral(VELMO_TESTS_DIR "/data/") + fixture, to) ? to : QString();
    }

    // Runs the window over books with pairs and returns the one warning it shows.
    ModalDriver::Box runOver(bool byPosition, const QStringList &books, const QList<QPair<QString, QString>> &pairs)
    {
        Widget window;
        ModalDriver modal;
        child<QRadioButton>(window, byPosition ? "radioButton_position" : "radioButton_key")->setChecked(true);
        QList<QUrl> urls;
        for (const QString &book : books)
            urls << QUrl::fromLocalFile(book);
        if (!dragAndDrop(window, urls))
            return {};
        QTableWidget *table = child<QTableWidget>(window, "tableWidget_key");
        for (int r = 0; r < pairs.size(); ++r) {
            typeInto(table, r, 0, pairs.at(r).first);
            typeInto(table, r, 1, pairs.at(r).second);
        }
        auto *start = child<QPushButton>(window, "pushButton_replace");
        start->click();
        if (!QTest::qWaitFor([&] { return start->text() == kFinished && !modal.boxes.isEmpty(); }, 120000))
            return {};
        return modal.boxes.first();
    }

    // What is left of a line once the workbook names are taken out must be Chinese only.
    static void verifyChinese(QString text, const QStringList &books)
    {
        for (const QString &book : books)
            text.remove(QDir::toNativeSeparators(book));
        text.remove(QStringLiteral("Excel")).remove(QStringLiteral(".xls")).remove(QStringLiteral("Locked!A1"));
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}"))), qPrintable(text));
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true); // the run's backups go to a test folder
        QVERIFY(m_dir.isValid());
        QVERIFY(MessageLanguage::install(MessageLanguage::Language::Chinese));
    }

    void failureWarningIsChinese()
    {
        const QStringList books{copy("xlsx/bad_truncated.xlsx"), copy("xlsx/bad_not_zip.xlsx"),
                                copy("xlsx/bad_encrypted.xlsx"), copy("xls/bad_biff4.xls")};
        for (const QString &book : books)
            QVERIFY(!book.isEmpty());
        const ModalDriver::Box box = runOver(false, books, {{"x", "y"}});
        QCOMPARE(box.title, QStringLiteral("警告"));
        for (const QString &book : books)
            QVERIFY2(box.text.contains(QDir::toNativeSeparators(book)), qPrintable(box.text));
        verifyChinese(box.text, books);
        QVERIFY2(box.text.contains(QStringLiteral("已损坏")), qPrintable(box.text));
        QVERIFY2(box.text.contains(QStringLiteral("密码")), qPrintable(box.text));
        QVERIFY2(box.buttonTexts.contains(QStringLiteral("确定")), qPrintable(box.buttonTexts.join('|')));
        verifyChinese(box.buttonTexts.join(u' '), {}); // 确定 and the details button
    }

    void refusedWritesAreChinese()
    {
        const QString book = copy("xlsx/protected.xlsx");
        QVERIFY(!book.isEmpty());
        const ModalDriver::Box box = runOver(true, {book}, {{"A1", "y"}});
        QVERIFY2(box.text.contains(QDir::toNativeSeparators(book) + QStringLiteral(": 已保存, 但有1处单元格未能写入")),
                 qPrintable(box.text));
        verifyChinese(box.text, {book});
    }
};

QTEST_MAIN(WindowLanguageTest)
#include "tst_windowlanguage.moc"
