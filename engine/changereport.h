#pragma once

#include "repoutcome.h"

#include <QIODevice>
#include <QString>
#include <QVector>

// The change report of a run as CSV: UTF-8 with a byte-order mark (so that Excel shows Chinese
// as it is), RFC 4180 quoting, CRLF line ends, columns workbook,sheet,cell,before,after,status.
// Status: changed, would change (dry run), refused (the reason in after), skipped (an option
// left the cell or pair alone; the reason in after), failed (one row per workbook, the reason
// in after).
namespace changereport {

struct Workbook
{
    QString path;
    RepOutcome outcome;
};

void writeHeader(QIODevice &out);
void writeRows(QIODevice &out, const Workbook &workbook, bool dryRun);
// Writes the whole report atomically: the file is either complete or as it was. Empty on
// success, else the reason.
QString write(const QString &path, const QVector<Workbook> &workbooks, bool dryRun);

} // namespace changereport
