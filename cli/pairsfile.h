#pragma once

#include "replacepair.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// A pairs file: UTF-8, one pair a line, find text TAB replacement; \\ \t \n \r stand for
// backslash, tab, newline and carriage return. Two columns copied from a spreadsheet paste
// straight into one (CRLF line ends included).
struct PairsFile
{
    QVector<ReplacePair> pairs;
    QString error; // empty when the text was read

    static PairsFile parse(const QByteArray &content);
    static PairsFile load(const QString &path);
};
