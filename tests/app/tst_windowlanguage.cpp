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
#include <tuple>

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

    // Workbooks another program has open (Excel's owner file, LibreOffice's lock file beside
    // them) stay byte for byte; the warning names each with its user and the lock file, and
    // the other workbook is saved.
    void workbooksOpenElsewhereAreNamedAndKept()
    {
        const QString excel = copy("xlsx/libreoffice.xlsx"), libre = copy("xls/lo_mixed.xls"), free = copy("xlsx/grid.xlsx");
        QVERIFY(!excel.isEmpty() && !libre.isEmpty() && !free.isEmpty());
        // The owner file: the name after a length byte in a 54-byte field, then in UTF-16.
        const QString user = QStringLiteral("赵六");
        QByteArray owner(165, ' ');
        owner[0] = 4;
        owner.replace(1, 4, "\xd5\xd4\xc1\xf9");
        owner[54] = char(user.size());
        owner[55] = 0;
        owner.replace(56, 2 * user.size(), QByteArray(reinterpret_cast<const char *>(user.utf16()), 2 * user.size()));
        const QString ownerFile = m_dir.filePath("~$" + QFileInfo(excel).fileName());
        const QString lockFile = m_dir.filePath(".~lock." + QFileInfo(libre).fileName() + '#');
        QVERIFY(xlsxfixture::writeBytes(ownerFile, owner));
        QVERIFY(xlsxfixture::writeBytes(lockFile, "钱七,qian,host,18.12.2026 10:00,file:///x;"));
        const auto removeLocks = qScopeGuard([&] {
            QFile::remove(ownerFile);
            QFile::remove(lockFile);
        });
        const QByteArray excelBytes = xlsxfixture::bytes(excel), libreBytes = xlsxfixture::bytes(libre),
                         freeBytes = xlsxfixture::bytes(free);

        const ModalDriver::Box box = runOver(true, {excel, libre, free}, {{"A1", "y"}});
        QCOMPARE(xlsxfixture::bytes(excel), excelBytes);
        QCOMPARE(xlsxfixture::bytes(libre), libreBytes);
        QVERIFY2(xlsxfixture::bytes(free) != freeBytes, qPrintable(box.text));
        QVERIFY2(box.text.startsWith(QStringLiteral("以下2个Excel文件未能全部替换")), qPrintable(box.text));
        QVERIFY2(!box.text.contains(QDir::toNativeSeparators(free)), qPrintable(box.text));
        for (const auto &[book, who, lock] : {std::tuple{excel, user, ownerFile}, std::tuple{libre, QStringLiteral("钱七"), lockFile}})
            QVERIFY2(box.text.contains(QDir::toNativeSeparators(book) + QStringLiteral(" 已在另一个程序中打开(用户: %1)").arg(who))
                         && box.text.contains(QDir::toNativeSeparators(lock)),
                     qPrintable(box.text));
        verifyChinese(box.text, {excel, libre, ownerFile, lockFile});
    }
};

QTEST_MAIN(WindowLanguageTest)
#include "tst_windowlanguage.moc"
