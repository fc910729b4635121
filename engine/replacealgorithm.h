#pragma once

#include "replacepair.h"

#include <QStringList>
#include <QVector>

class ExcelDriver;

struct ReplaceResult
{
    int cellsChanged = 0;
    int refusedWrites = 0;
    QStringList refusals; // the first few reasons
    // Set when the workbook itself failed (a part could not be read): the run stopped, and
    // its edits must not be saved.
    QString error;
};

// Whole-cell text matching over rows 1..used rows, columns 1..used columns of the active
// sheet; pairs apply one after another, the area read afresh for each pair.
ReplaceResult replaceByContent(ExcelDriver &driver, const QVector<ReplacePair> &pairs);

// Each pair's first text names the cell that gets its second text.
ReplaceResult replaceByPosition(ExcelDriver &driver, const QVector<ReplacePair> &pairs);
