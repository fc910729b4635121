#pragma once
// Helpers of the sheet operation tests: the views probe and LibreOffice as the judge.

#include <QJsonDocument>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryFile>
#include <QtTest>
#include "../tools/hostprocess.h"

#include <functional>

namespace sheetops {

// {"names": [...], "active": n, "selected": [bool...]} as openpyxl or olefile read the file.
inline QJsonObject views(const QString &path)
{
    HostProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(WB_SHEET_OPS_PROBE), QStringLiteral("views"), path});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning("views probe failed: %s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// One LibreOffice session: {"dump": {file: workbook}, "apply": [workbook...]} (see lo_oracle.py).
inline QJsonObject libreOffice(const QJsonObject &batch)
{
    QTemporaryFile batchFile;
    if (!batchFile.open())
        return {};
    batchFile.write(QJsonDocument(batch).toJson());
    batchFile.flush();
    HostProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(WB_LO_ORACLE), batchFile.fileName()});
    if (!p.waitForFinished(1200000) || p.exitCode() != 0) {
        qWarning("LibreOffice oracle failed: %s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Where a workbook as LibreOffice read our result differs from LibreOffice's own result of
// the same operation (dumps of lo_oracle.py), one line each. A lost reference computes an
// error in both; LibreOffice spells it its own way ("=$Data.A#REF!" beside our "=#REF!", #REF!
// or Err:522, #NAME? for #REF!B4), so formulas holding #REF! compare by their values alone.
// alsoSame([formula, text] ours, theirs) may accept a cell where a format's rules differ from
// LibreOffice's.
inline QStringList differences(const QJsonObject &ours, const QJsonObject &theirs, const QString &label,
                               const std::function<bool(const QJsonArray &, const QJsonArray &)> &alsoSame = {})
{
    if (ours.isEmpty())
        return {label + QStringLiteral(": not read")};
    QStringList out;
    for (const char *key : {"sheets", "merged"})
        if (ours[QLatin1String(key)] != theirs[QLatin1String(key)])
            out << QStringLiteral("%1: %2 differ: ours %3, LibreOffice's %4")
                       .arg(label, QLatin1String(key), QString::fromUtf8(QJsonDocument(ours[QLatin1String(key)].toObject()).toJson(QJsonDocument::Compact)),
                            QString::fromUtf8(QJsonDocument(theirs[QLatin1String(key)].toObject()).toJson(QJsonDocument::Compact)));
    const auto isError = [](const QJsonValue &v) {
        return v.toString().startsWith(QLatin1Char('#')) || v.toString().startsWith(QLatin1String("Err:"));
    };
    const QJsonObject ourCells = ours[QStringLiteral("cells")].toObject(), theirCells = theirs[QStringLiteral("cells")].toObject();
    for (const QString &sheet : theirCells.keys()) {
        const QJsonObject a = ourCells[sheet].toObject(), b = theirCells[sheet].toObject();
        QStringList refs = a.keys() + b.keys();
        refs.removeDuplicates();
        for (const QString &ref : refs) {
            const QJsonArray x = a[ref].toArray(), y = b[ref].toArray();
            const bool same = y[0].toString().contains(QLatin1String("#REF!"))
                                  ? isError(y[1]) && isError(x[1])
                                  : x[0] == y[0] && (isError(y[1]) ? isError(x[1]) : x[1] == y[1]);
            if (!same && !(alsoSame && alsoSame(x, y)))
                out << QStringLiteral("%1 %2!%3: ours %4 %5, LibreOffice's %6 %7")
                           .arg(label, sheet, ref, x[0].toString(), x[1].toString(), y[0].toString(), y[1].toString());
        }
    }
    return out;
}

// An operation our engine applied to a copy of a fixture (saved at path), as the oracle names it.
struct Applied
{
    QString path, fixture;
    QJsonArray ops;
};

// Every difference between our results and LibreOffice applying the same operations to the
// fixtures itself, all judged in one LibreOffice session (alsoSame as for differences).
inline QStringList differencesFromLibreOffice(const QVector<Applied> &applied,
                                              const std::function<bool(const QJsonArray &, const QJsonArray &)> &alsoSame = {})
{
    QJsonArray files, jobs;
    for (const Applied &a : applied) {
        files << a.path;
        jobs << QJsonObject{{"file", a.fixture}, {"ops", a.ops}};
    }
    const QJsonObject result = libreOffice(QJsonObject{{"dump", files}, {"apply", jobs}});
    const QJsonObject read = result[QStringLiteral("dump")].toObject();
    const QJsonArray theirs = result[QStringLiteral("apply")].toArray();
    if (theirs.size() != applied.size())
        return {QStringLiteral("LibreOffice applied %1 of %2 operations").arg(theirs.size()).arg(applied.size())};
    QStringList out;
    for (int i = 0; i < applied.size(); ++i)
        out += differences(read[applied[i].path].toObject(), theirs[i].toObject(),
                           QFileInfo(applied[i].path).fileName() + QLatin1Char(' ')
                               + QString::fromUtf8(QJsonDocument(applied[i].ops).toJson(QJsonDocument::Compact)),
                           alsoSame);
    return out;
}

} // namespace sheetops
