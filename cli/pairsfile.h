#pragma once

#include "replacepair.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// A pairs file: one pair a line, find text TAB replacement; \\ \t \n \r stand for
// backslash, tab, newline and carriage return. Two columns copied from a spreadsheet paste
// straight into one (CRLF line ends included). The text is UTF-8, or UTF-16 or UTF-8 behind a
// byte order mark; an unmarked file that is not UTF-8 is read in the system's encoding (the
// ANSI code page on Windows).
struct PairsFile
{
    QVector<ReplacePair> pairs;
    QString error; // empty when the text was read

    static PairsFile parse(const QByteArray &content);
    static PairsFile load(const QString &path);
    // The text of a pairs file; false, with the reason in `error`, when it cannot be decoded.
    static bool decode(const QByteArray &content, QString *text, QString *error);
};
