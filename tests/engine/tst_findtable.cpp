#include "findtable.h"

#include <QtTest>
#include <map>

// The flat table against a plain map of the same keys: repeated texts keep every pair in
// order, the empty text is a key like any other, and texts that differ in one character or
// only in length (which land near each other in the table) never answer for each other.
class TstFindTable : public QObject
{
    Q_OBJECT

private slots:
    void agreesWithAMap()
    {
        QVector<QString> keys;
        for (int i = 0; i < 5000; ++i)
            keys << QStringLiteral("key %1").arg(i % 3700); // 1,300 texts given twice
        keys << QString() << QStringLiteral("key") << QStringLiteral("key 1") << QString();
        std::map<QString, std::vector<int>> expected;
        for (int i = 0; i < keys.size(); ++i)
            expected[keys.at(i)].push_back(i);
        FindTable table;
        table.build(keys);
        for (const auto &[text, pairs] : expected) {
            const auto [begin, end] = table.pairs(text);
            QCOMPARE(std::vector<int>(begin, end), pairs);
            QVERIFY(table.contains(text));
        }
        for (const QString &absent : {QStringLiteral("key 3700"), QStringLiteral("key 1 "), QStringLiteral("ke"),
                                      QStringLiteral("Key 1")}) {
            const auto [begin, end] = table.pairs(absent);
            QCOMPARE(begin, end);
            QVERIFY(!table.contains(absent));
        }
    }

    void emptyTable()
    {
        FindTable table;
        QVERIFY(!table.contains(QString()));
        table.build({});
        const auto [begin, end] = table.pairs(QStringLiteral("x"));
        QCOMPARE(begin, end);
    }
};

QTEST_GUILESS_MAIN(TstFindTable)
#include "tst_findtable.moc"
