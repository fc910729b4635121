#pragma once
// Test helpers for .xls: fixtures from tests/data/xls, and xls_probe.py (xlrd, olefile,
// LibreOffice headless) as the independent reader of what the engine wrote.

#include "probe.h"
#include "../tools/hostprocess.h"

namespace xlsprobe {

inline QString fixturePath(const QString &name)
{
    return probe::fixturePath(QStringLiteral("../xls/") + name);
}

inline QString copyFixture(const QTemporaryDir &dir, const QString &name, const QString &as = QString())
{
    return probe::copyFixture(dir, QStringLiteral("../xls/") + name, as);
}

inline QJsonValue run(const QStringList &args)
{
    HostProcess p;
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

// after equals before but for the changed cells (sheet -> ref -> text, "" for now empty):
// the .xlsx comparison, on texts of no particular kind.
inline void compareCells(const QJsonObject &before, const QJsonObject &after, const QJsonObject &changed)
{
    const auto kinded = [](const QJsonObject &book, bool emptyIsGone) {
        QJsonObject out;
        for (const QString &sheet : book.keys()) {
            QJsonObject cells;
            const QJsonObject in = book[sheet].toObject();
            for (const QString &ref : in.keys())
                cells[ref] = emptyIsGone && in[ref].toString().isEmpty() ? QJsonValue() : QJsonValue(probe::cell("", in[ref].toString()));
            out[sheet] = cells;
        }
        return out;
    };
    probe::compareCells(kinded(before, false), kinded(after, false), kinded(changed, true));
}

} // namespace xlsprobe
