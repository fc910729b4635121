#pragma once
// Test helpers: fixtures copied to a scratch folder, and an independent reader (openpyxl,
// zipfile) run as a separate process so that our writer is never judged by our own reader.

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include "../tools/hostprocess.h"

namespace probe {

inline QString fixturePath(const QString &name)
{
    return QStringLiteral(WB_FIXTURES_DIR "/") + name;
}

// A writable copy of a fixture inside dir (name may lead to another fixture folder, as
// "../xls/a.xls"; the copy keeps the file name alone).
inline QString copyFixture(const QTemporaryDir &dir, const QString &name, const QString &as = QString())
{
    const QString target = dir.filePath(as.isEmpty() ? QFileInfo(name).fileName() : as);
    QFile::remove(target);
    if (!QFile::copy(fixturePath(name), target))
        return QString();
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return target;
}

inline QByteArray run(const QString &command, const QString &path, const QString &extra = QString())
{
    HostProcess p;
    QStringList args{QStringLiteral(WB_PROBE_SCRIPT), command, path};
    if (!extra.isEmpty())
        args << extra;
    p.start(QStringLiteral("/usr/bin/python3"), args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("probe failed: %s", p.readAllStandardError().constData());
        return QByteArray();
    }
    return p.readAllStandardOutput();
}

// {sheet: {ref: [kind, text]}} as openpyxl reads the file.
inline QJsonObject cells(const QString &path)
{
    return QJsonDocument::fromJson(run(QStringLiteral("cells"), path)).object();
}

inline QJsonObject tables(const QString &path)
{
    return QJsonDocument::fromJson(run(QStringLiteral("tables"), path)).object();
}

// Ordering problems of the worksheets' rows, cells and dimension (empty when sound).
inline QStringList layoutProblems(const QString &path)
{
    QStringList out;
    const QByteArray json = run(QStringLiteral("layout"), path);
    if (json.isEmpty())
        return {QStringLiteral("layout probe failed")};
    for (const QJsonValue &v : QJsonDocument::fromJson(json).array())
        out << v.toString();
    return out;
}

inline QString part(const QString &path, const QString &name)
{
    return QString::fromUtf8(run(QStringLiteral("part"), path, name));
}

// name -> "crc:sha256-of-raw-compressed-bytes", and the names in archive order.
struct Entries
{
    QStringList order;
    QMap<QString, QString> raw;
};
inline Entries entries(const QString &path)
{
    Entries e;
    for (const QJsonValue &v : QJsonDocument::fromJson(run(QStringLiteral("entries"), path)).array()) {
        const QJsonArray a = v.toArray();
        e.order << a[0].toString();
        e.raw[a[0].toString()] = QString::number(a[1].toDouble(), 'f', 0) + QLatin1Char(':') + a[2].toString();
    }
    return e;
}

inline QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Every cell of every sheet in after equals before, except those listed in changed
// (sheet -> ref -> expected [kind, text], or a null value for "now empty").
inline void compareCells(const QJsonObject &before, const QJsonObject &after, const QJsonObject &changed)
{
    QCOMPARE(after.keys(), before.keys());
    for (const QString &sheet : before.keys()) {
        QJsonObject expected = before[sheet].toObject();
        const QJsonObject edits = changed[sheet].toObject();
        for (const QString &ref : edits.keys()) {
            if (edits[ref].isNull())
                expected.remove(ref);
            else
                expected[ref] = edits[ref];
        }
        const QJsonObject actual = after[sheet].toObject();
        for (const QString &ref : expected.keys())
            QVERIFY2(actual.value(ref) == expected.value(ref),
                     qPrintable(QStringLiteral("%1!%2: expected %3, got %4")
                                    .arg(sheet, ref, QString::fromUtf8(QJsonDocument(expected.value(ref).toArray()).toJson(QJsonDocument::Compact)),
                                         QString::fromUtf8(QJsonDocument(actual.value(ref).toArray()).toJson(QJsonDocument::Compact)))));
        for (const QString &ref : actual.keys())
            QVERIFY2(expected.contains(ref), qPrintable(QStringLiteral("%1!%2 appeared").arg(sheet, ref)));
    }
}

inline QJsonArray cell(const char *kind, const QString &text)
{
    return QJsonArray{QLatin1String(kind), text};
}

} // namespace probe
