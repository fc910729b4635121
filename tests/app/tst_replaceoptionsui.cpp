// The replace options in the window: their defaults, the settings file, which of them position
// mode disables, and a whole run with options set on a workbook made by xlsxwriter (judged by
// openpyxl).
#include "settingsfile.h"
#include "widget.h"
#include "windowdriver.h"
#include "xlsxfixture.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The order matters: it is the order of the marks in states() and of the labels the first test
// compares.
const char *const kBoxes[] = {"checkBox_allSheets", "checkBox_part", "checkBox_matchCase", "checkBox_matchWidth", "checkBox_regex"};
const QString kFinished = QStringLiteral("开始替换(CTRL+SHIFT+H)【替换完成!】");
} // namespace

class ReplaceOptionsUiTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Puts the five boxes into one comparable text, a mark for each in the order of kBoxes: "x"
    // for checked, "-" for unchecked, with "(off)" added when disabled. A checked but disabled box
    // reads "x(off)".
    static QString states(Widget &w)
    {
        QString out;
        for (const char *name : kBoxes) {
            QCheckBox *box = child<QCheckBox>(w, name);
            out += QString(box->isChecked() ? "x" : "-") + (box->isEnabled() ? "" : "(off)") + " ";
        }
        return out.trimmed();
    }
    // The name is relative, so this depends on initTestCase having moved into the temporary
    // directory. Truncating drops what an earlier window saved.
    void writeSettings(const QByteArray &content)
    {
        QFile f(QStringLiteral("velPz"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }

    void labelsDefaultsAndSettings()
    {
        // A settings file from before the options: they read as their defaults.
        writeSettings("[set]\nway=0\ntt=0\nkey=1\n");
        {
            // This window is destroyed at the end of the block, before the file is read back and a
            // second window is built from it.
            Widget w;
            const QStringList labels = {"整个工作簿", "单元格部分匹配", "区分大小写", "区分全/半角", "正则表达式"};
            for (int i = 0; i < 5; ++i) {
                QCheckBox *box = child<QCheckBox>(w, kBoxes[i]);
                QCOMPARE(box->text(), labels.at(i));
                QCOMPARE(box->parentWidget(), &w);
            }
            QCOMPARE(states(w), QString("- - x x -"));
            // Position mode compares no texts: only the scope stays.
            child<QRadioButton>(w, "radioButton_position")->setChecked(true);
            // Disabling leaves the check marks alone: matchCase and matchWidth still read "x", so
            // returning to content mode brings the earlier choice back.
            QCOMPARE(states(w), QString("- -(off) x(off) x(off) -(off)"));
            child<QRadioButton>(w, "radioButton_key")->setChecked(true);
            for (const char *name : kBoxes)
                child<QCheckBox>(w, name)->toggle();
            // Each mark is the reverse of the defaults "- - x x -", and none is off, which also
            // shows that content mode enabled the boxes again.
            QCOMPARE(states(w), QString("x x - - x"));
        }
        QCOMPARE(SettingsFile::read("velPz", "options", "matchCase"), QString("0"));
        Widget w;
        // The second window starts from the saved file, so the toggled states must survive; the
        // missing "(off)" marks show that it also opens in content mode.
        QCOMPARE(states(w), QString("x x - - x"));
    }

    void runWithOptions()
    {
        // Removes the toggled options the previous test saved. The two boxes not set up below,
        // matchWidth and regex, then start from their defaults.
        QFile::remove(QStringLiteral("velPz"));
        const QString book = m_dir.filePath("options.xlsx");
        // A run writes into the workbook itself, so it gets a copy, and the original serves later
        // as the reference. QFile::copy carries permissions over, so the copy is made writable in
        // case the source is read-only.
        QVERIFY(QFile::copy(QStringLiteral(VELMO_TESTS_DIR "/data/xlsx/options.xlsx"), book));
        QFile::setPermissions(book, QFile::ReadOwner | QFile::WriteOwner);

        Widget w;
        ModalDriver modal;
        child<QRadioButton>(w, "radioButton_key")->setChecked(true);
        child<QCheckBox>(w, "checkBox_allSheets")->setChecked(true);
        child<QCheckBox>(w, "checkBox_part")->setChecked(true);
        child<QCheckBox>(w, "checkBox_matchCase")->setChecked(false);
        QVERIFY(dragAndDrop(w, {QUrl::fromLocalFile(book)}));
        QTableWidget *table = child<QTableWidget>(w, "tableWidget_key");
        // The empty find text sits in the third row on purpose: the note after the run must name
        // row 3.
        const QList<QPair<QString, QString>> pairs = {{"SECRET", "open"}, {"FOO", "F"}, {"", "x"}};
        for (int r = 0; r < pairs.size(); ++r) {
            typeInto(table, r, 0, pairs.at(r).first);
            typeInto(table, r, 1, pairs.at(r).second);
        }
        // An expression that does not compile stops the start, naming its row.
        child<QCheckBox>(w, "checkBox_regex")->setChecked(true);
        // The open parenthesis is never closed, so this is not a valid expression. Messages count
        // rows from 1, so table row 0 is reported as 第1行.
        typeInto(table, 0, 0, "SECRET(");
        QPushButton *start = child<QPushButton>(w, "pushButton_replace");
        start->click();
        QTRY_COMPARE(modal.boxes.size(), 1);
        QVERIFY2(modal.boxes.first().text.contains("第1行") && modal.boxes.first().text.contains("SECRET("), qPrintable(modal.boxes.first().text));
        // The copy still equals its source byte for byte: the refused start wrote nothing.
        QCOMPARE(xlsxfixture::bytes(book), xlsxfixture::bytes(QStringLiteral(VELMO_TESTS_DIR "/data/xlsx/options.xlsx")));

        child<QCheckBox>(w, "checkBox_regex")->setChecked(false);
        typeInto(table, 0, 0, "SECRET");
        // Without this the box from the refused start would be counted with the note of the second
        // run.
        modal.boxes.clear();
        start->click();
        QTRY_COMPARE_WITH_TIMEOUT(start->text(), kFinished, 60000);
        // The run's notes: the ignored empty find text and the formula left alone.
        QTRY_COMPARE(modal.boxes.size(), 1);
        // An ignored pair and a skipped formula are notes, not failures, hence the information
        // icon.
        QCOMPARE(modal.boxes.first().icon, QMessageBox::Information);
        QVERIFY2(modal.boxes.first().text.contains("第3行") && modal.boxes.first().text.contains("1个含公式"),
                 qPrintable(modal.boxes.first().text));

        // Part matching replaces inside a cell, so "bar" stays between the two replacements in
        // Data!A1. Hidden and My Sheet change as well because checkBox_allSheets is on.
        const QJsonObject sheets = xlsxfixture::dump(book).value("sheets").toObject();
        QCOMPARE(sheets.value("Data").toObject().value("A1").toString(), QString("F bar F"));
        QCOMPARE(sheets.value("Data").toObject().value("A15").toString(), QString("open"));
        QCOMPARE(sheets.value("Hidden").toObject().value("A1").toString(), QString("open"));
        QCOMPARE(sheets.value("My Sheet").toObject().value("A1").toString(), QString("open"));
    }
};

QTEST_MAIN(ReplaceOptionsUiTest)
#include "tst_replaceoptionsui.moc"
