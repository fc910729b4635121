#pragma once
// Workbooks made and read back by an independent program (openpyxl), for tests that must not
// trust our own reader to judge our own writer.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>
#include "hostprocess.h"

namespace xlsxfixture {

inline QString python() { return QStringLiteral("/usr/bin/python3"); }
inline QString tool() { return QStringLiteral(VELMO_TESTS_DIR "/tools/xlsxtool.py"); }

// description: {"sheets": [{"name": ..., "cells": {"A1": "text", "B2": 5}}], "active": n}
inline bool make(const QString &path, const QJsonObject &description)
{
    const QString descriptionPath = path + QStringLiteral(".json");
    QFile f(descriptionPath);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QJsonDocument(description).toJson());
    f.close();
    HostProcess p;
    p.start(python(), {tool(), QStringLiteral("make"), descriptionPath, path});
    const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok)
        qWarning() << p.readAllStandardError();
    QFile::remove(descriptionPath);
    return ok;
}

// One sheet, active, with the given cells.
inline bool makeSheet(const QString &path, const QVariantMap &cells)
{
    return make(path, QJsonObject{{"sheets", QJsonArray{QJsonObject{{"name", "Sheet1"}, {"cells", QJsonObject::fromVariantMap(cells)}}}},
                                  {"active", 0}});
}

// {"active": n, "sheets": {"name": {"A1": "text", ...}}}, every value as text.
inline QJsonObject dump(const QString &path)
{
    HostProcess p;
    p.start(python(), {tool(), QStringLiteral("dump"), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning() << "openpyxl could not read" << path << p.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

inline QVariantMap cells(const QString &path, const QString &sheet = QStringLiteral("Sheet1"))
{
    return dump(path).value(QStringLiteral("sheets")).toObject().value(sheet).toObject().toVariantMap();
}

inline QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes content as the whole file (a hand-made pairs file, a damaged workbook, …).
inline bool writeBytes(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

} // namespace xlsxfixture
