#pragma once
// Helpers of the sheet operation tests: the views probe and LibreOffice as the judge.

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryFile>
#include <QtTest>

namespace sheetops {

// {"names": [...], "active": n, "selected": [bool...]} as openpyxl or olefile read the file.
inline QJsonObject views(const QString &path)
{
    QProcess p;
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
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(WB_LO_ORACLE), batchFile.fileName()});
    if (!p.waitForFinished(1200000) || p.exitCode() != 0) {
        qWarning("LibreOffice oracle failed: %s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

} // namespace sheetops
