#pragma once

#include "replaceoptions.h"
#include "replacepair.h"

#include <QStringList>
#include <QVector>

class PairMatcher;

class ChangeLog;
class ExcelDriver;

struct ReplaceResult
{
    int cellsChanged = 0;
    int refusedWrites = 0;
    QStringList refusals; // the first few reasons
    int skippedFormulas = 0; // part mode: formula cells that matched and were left alone
    // Set when the workbook itself failed (a part could not be read): the run stopped, and
    // its edits must not be saved.
    QString error;
};

// Content mode: every cell of the used range of the active sheet (or of every worksheet), from
// its first used row and column to its last; pairs apply one after another, each seeing the result of the ones before.
// By default a cell matches when its whole text equals the find text; the options choose part
// matching, case and width folding and regular expressions. Regular expressions must have
// passed PairMatcher::check.
// With a change log, every written cell (its text before and after), every refused write and
// every skipped formula cell is recorded in it; without one nothing is gathered.
// matcher: one already built from these pairs and options, or null to build it here.
ReplaceResult replaceByContent(ExcelDriver &driver, const QVector<ReplacePair> &pairs,
                               const ReplaceOptions &options = ReplaceOptions(), ChangeLog *changes = nullptr,
                               const PairMatcher *matcher = nullptr);

// Position mode: each pair's first text names the cell (or range) that gets its second text,
// on the active sheet or, with the workbook scope, on every worksheet; "Sheet2!B3" and
// "'My Sheet'!B3" name a sheet of their own.
ReplaceResult replaceByPosition(ExcelDriver &driver, const QVector<ReplacePair> &pairs,
                                const ReplaceOptions &options = ReplaceOptions(), ChangeLog *changes = nullptr);
