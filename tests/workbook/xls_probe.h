#pragma once
// Test helpers for .xls: fixtures from tests/data/xls, and xls_probe.py (xlrd, olefile,
// LibreOffice headless) as the independent reader of what the engine wrote.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace xlsprobe {

inline QString fixturePath(const QString &name)
{
    return QStringLiteral(WB_XLS_FIXTURES_DIR "/") + name;
}

inline QString copyFixture(const QTemporaryDir &dir, const QString &name, const QString &as = QString())
{
    const QString target = dir.filePath(as.isEmpty() ? name : as);
    QFile::remove(target);
    if (!QFile::copy(fixturePath(name), target))
        return QString();
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return target;
}

inline QJsonValue run(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(WB_XLS_PROBE_SCRIPT)} + args);
    if (!p.waitForFinished(400000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("probe failed: %s", p.readAllStandardError().constData());
        return QJsonValue();
    }
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput());
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// {sheet: {ref: text}} as xlrd reads the file, in the engine's text forms.
inline QJsonObject cells(const QString &path)
{
    return run({QStringLiteral("cells"), path}).toObject();
}
// {stream path: sha256} of every stream but Workbook.
inline QJsonObject streams(const QString &path)
{
    return run({QStringLiteral("streams"), path}).toObject();
}
inline QStringList layoutProblems(const QString &path)
{
    const QJsonValue v = run({QStringLiteral("layout"), path});
    if (!v.isArray())
        return {QStringLiteral("layout probe failed")};
    QStringList out;
    for (const QJsonValue &p : v.toArray())
        out << p.toString();
    return out;
}
// {file name: cells} of each file opened and saved again by LibreOffice.
inline QJsonObject libreOffice(const QStringList &paths)
{
    return run(QStringList{QStringLiteral("soffice")} + paths).toObject();
}

// after equals before but for the changed cells (sheet -> ref -> text, "" for now empty).
inline void compareCells(const QJsonObject &before, const QJsonObject &after, const QJsonObject &changed)
{
    QCOMPARE(after.keys(), before.keys());
    for (const QString &sheet : before.keys()) {
        QJsonObject expected = before[sheet].toObject();
        const QJsonObject edits = changed[sheet].toObject();
        for (const QString &ref : edits.keys()) {
            if (edits[ref].toString().isEmpty())
                expected.remove(ref);
            else
                expected[ref] = edits[ref];
        }
        const QJsonObject actual = after[sheet].toObject();
        for (const QString &ref : expected.keys())
            QVERIFY2(actual.value(ref) == expected.value(ref),
                     qPrintable(QStringLiteral("%1!%2: expected \"%3\", got \"%4\"")
                                    .arg(sheet, ref, expected.value(ref).toString(), actual.value(ref).toString())));
        for (const QString &ref : actual.keys())
            QVERIFY2(expected.contains(ref), qPrintable(QStringLiteral("%1!%2 appeared").arg(sheet, ref)));
    }
}

} // namespace xlsprobe
