// The message catalogue against the sources, and choosing the language of the messages.
#include "messagelanguage.h"
#include "../tools/hostprocess.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

using MessageLanguage::Language;

namespace {

// Relative to VELMO_SOURCE_DIR. The test puts that folder in front to copy the file, and the
// failure report prints the name as it stands here.
const char kCatalogue[] = "translations/velmoexcel_zh_CN.ts";

// One message element of the catalogue, together with the name of the context it was found in.
struct Message
{
    QString context;
    QString source;
    QString translationType; // "", "unfinished", "vanished", "obsolete"
    QStringList translations; // one, or one per plural form
};

// Reads the catalogue as a stream and returns its messages in file order. error is written only on
// failure, so the caller passes an empty string and checks it before using the list: after a
// syntax error the messages read up to that point are still returned.
QVector<Message> readCatalogue(const QString &path, QString *error)
{
    QVector<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return messages;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // The name stands once at the head of a context, so it is remembered here and copied into
        // each message that follows.
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            // Starting from a fresh value drops the previous message's translations. Otherwise the
            // isEmpty() test below would fail and plural forms would pile up from message to
            // message.
            message = Message{context, {}, {}, {}};
        } else if (xml.name() == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            message.translationType = xml.attributes().value(QLatin1String("type")).toString();
            // readElementText would refuse the numerusform children.
            QString text;
            // Reads on to the closing translation tag. The atEnd() test ends the loop on a cut-off
            // or malformed file, where that tag never comes.
            while (!(xml.isEndElement() && xml.name() == QLatin1String("translation")) && !xml.atEnd()) {
                xml.readNext();
                if (xml.isCharacters())
                    text += xml.text();
                else if (xml.isEndElement() && xml.name() == QLatin1String("numerusform")) {
                    // A plural form is complete here; clearing the text keeps it out of the next
                    // form.
                    message.translations << text;
                    text.clear();
                }
            }
            // No numerusform children means a plain message, whose whole text is its one
            // translation. An empty element gives one empty string, which the test later counts as
            // untranslated.
            if (message.translations.isEmpty())
                message.translations << text;
            // Stored once the translation has been read, which relies on the source element coming
            // before it.
            messages << message;
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return messages;
}

// The distinct argument markers of a text. As a set it ignores order and repetition: "%2 of %1"
// and "%1 of %2" both give {%1, %2}, so a translation may rearrange its arguments but not drop or
// add one.
QSet<QString> placeholders(const QString &text)
{
    static const QRegularExpression marker(QStringLiteral("%(\\d+|n)"));
    QSet<QString> found;
    for (auto it = marker.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured());
    return found;
}

} // namespace

class TranslationsTest : public QObject
{
    Q_OBJECT

private slots:
    // Every message of the sources has a finished Simplified Chinese translation with the same
    // arguments, and the catalogue holds nothing the sources no longer say.
    void catalogueTranslatesEveryMessage()
    {
        // lupdate rewrites the file it is given, so it works on a copy and the source tree stays
        // as it was.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString copy = dir.filePath(QStringLiteral("catalogue.ts"));
        QVERIFY(QFile::copy(QStringLiteral(VELMO_SOURCE_DIR "/") + kCatalogue, copy));
        // QFile::copy takes the permissions along; a read-only source file would give a copy
        // lupdate cannot update.
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        HostProcess lupdate;
        lupdate.setWorkingDirectory(QStringLiteral(VELMO_SOURCE_DIR));
        // With both channels merged, readAll() below also brings what lupdate wrote to standard
        // error.
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        // lupdate merges the current sources into the copy: new messages come in as unfinished,
        // and those no longer found are marked vanished or obsolete. The folder list is split at
        // blanks, so no folder name in it may contain one.
        lupdate.start(QStringLiteral(VELMO_LUPDATE),
                      QStringList{"-locations", "none", "-target-language", "zh_CN"}
                          + QStringLiteral(VELMO_MESSAGE_DIRS).split(' ')
                          + QStringList{"-ts", copy});
        QVERIFY2(lupdate.waitForFinished(300000), "lupdate did not finish");
        QVERIFY2(lupdate.exitCode() == 0, lupdate.readAll().constData());

        QString error;
        const QVector<Message> messages = readCatalogue(copy, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // An empty catalogue would pass the loop below without a single check.
        QVERIFY(!messages.isEmpty());

        QStringList untranslated, stale, badArguments;
        for (const Message &m : messages) {
            // Both arguments are filled in one call, so a "%1" inside the source text stays as it
            // is. A second chained arg() would replace it.
            const QString name = QStringLiteral("  [%1] \"%2\"").arg(m.context, m.source);
            // Stale entries are sorted out first, since they need no translation. The arguments
            // are compared only for finished texts, once per plural form: source "%1 of %2" with
            // translation "%1" gives {%1, %2} against {%1} and is listed.
            if (m.translationType == QLatin1String("vanished") || m.translationType == QLatin1String("obsolete"))
                stale << name;
            else if (m.translationType == QLatin1String("unfinished") || m.translations.join(QString()).isEmpty())
                untranslated << name;
            else
                for (const QString &t : m.translations)
                    if (placeholders(t) != placeholders(m.source))
                        badArguments << name + QStringLiteral(" -> \"") + t + QLatin1Char('"');
        }
        // Everything is gathered before failing, so one run shows all the entries to mend.
        QString report;
        // Adds nothing for an empty list, so an empty report means success. The entries are
        // appended after arg() has run, which keeps their own % markers intact.
        const auto section = [&](const QString &heading, const QStringList &entries) {
            if (!entries.isEmpty())
                report += QStringLiteral("\n%1 (%2):\n").arg(heading).arg(entries.size()) + entries.join('\n');
        };
        section(QStringLiteral("Messages without a finished Chinese translation"), untranslated);
        section(QStringLiteral("Entries of the catalogue that no source holds any more"), stale);
        section(QStringLiteral("Translations whose %-arguments differ from the source's"), badArguments);
        const QString catalogue = QLatin1String(kCatalogue);
        if (!report.isEmpty())
            QFAIL(qPrintable(QStringLiteral("The message catalogue ") + catalogue
                             + QStringLiteral(" is not up to date with the sources.") + report
                             + QStringLiteral("\nFix: cmake --build build --target update_translations, then in ") + catalogue
                             + QStringLiteral(" give every entry marked type=\"unfinished\" its Simplified Chinese text "
                                              "(keeping %1, %2, ... as they are) and remove type=\"unfinished\". "
                                              "See \"Adding a message\" in README.md.")));
    }

    void languageOfLocaleName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("chinese");
        // The language code alone decides, in either case and whatever territory, script or
        // encoding follows. In a colon-separated list the first entry counts.
        for (const char *name : {"zh_CN.UTF-8", "zh_CN", "zh", "zh_TW.UTF-8", "zh-Hans", "zh_CN.GB18030",
                                 "zh_CN:en_US:en", "ZH_cn"})
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        // "en:zh_CN" is not Chinese because English comes first, and "zhx" shows that beginning
        // with "zh" is not enough.
        for (const char *name : {"C", "C.UTF-8", "POSIX", "en_US.UTF-8", "de_DE@euro", "en:zh_CN", "zhx", ""})
            QTest::newRow(*name ? name : "(empty)") << QString::fromLatin1(name) << false;
    }
    void languageOfLocaleName()
    {
        QFETCH(QString, name);
        QFETCH(bool, chinese);
        QCOMPARE(MessageLanguage::ofLocaleName(name) == Language::Chinese, chinese);
    }

    // LANGUAGE, LC_ALL, LC_MESSAGES, LANG: the first that is set and not empty decides.
    void languageFromEnvironment_data()
    {
        // The order of the values must match the names array in languageFromEnvironment().
        QTest::addColumn<QStringList>("values"); // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
        QTest::addColumn<bool>("chinese");
        QTest::newRow("nothing set") << QStringList{"", "", "", ""} << false;
        QTest::newRow("LANG only") << QStringList{"", "", "", "zh_CN.UTF-8"} << true;
        QTest::newRow("LANG=C") << QStringList{"", "", "", "C"} << false;
        QTest::newRow("LC_MESSAGES over LANG") << QStringList{"", "", "en_US.UTF-8", "zh_CN.UTF-8"} << false;
        QTest::newRow("LC_ALL over both") << QStringList{"", "zh_CN.UTF-8", "C", "C"} << true;
        // LANGUAGE decides here even though the other three say C.
        QTest::newRow("LANGUAGE first") << QStringList{"zh_CN:en", "C", "C", "C"} << true;
        QTest::newRow("LANGUAGE English") << QStringList{"en", "zh_CN.UTF-8", "", "zh_CN.UTF-8"} << false;
    }
    void languageFromEnvironment()
    {
        QFETCH(QStringList, values);
        QFETCH(bool, chinese);
        const char *names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
        // Each row sets or removes all four variables, so neither the machine's own settings nor
        // the previous row can influence the result.
        for (int i = 0; i < 4; ++i) {
            if (values.at(i).isEmpty())
                qunsetenv(names[i]);
            else
                qputenv(names[i], values.at(i).toLatin1());
        }
        QCOMPARE(MessageLanguage::fromEnvironment() == Language::Chinese, chinese);
    }

    // The compiled catalogue is inside the executable.
    void installedCatalogueAnswersInChinese()
    {
        // Looks the text up anew at each call, so it follows the language installed last. Context
        // and source text must match the catalogue entry exactly.
        const auto text = [] { return QCoreApplication::translate("ExcelDriver", "No workbook is open."); };
        // English is checked first, to show that the Chinese answer below comes from the second
        // install().
        QVERIFY(MessageLanguage::install(Language::English));
        QCOMPARE(text(), QStringLiteral("No workbook is open."));
        QVERIFY(MessageLanguage::install(Language::Chinese));
        QCOMPARE(text(), QStringLiteral("没有打开的工作簿。"));
    }
};

QTEST_GUILESS_MAIN(TranslationsTest)
#include "tst_translations.moc"
