#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class ChangeLog;

// What one worker did to its workbook, readable by its creator once done() has arrived.
struct RepOutcome
{
    enum class Status {
        Pending,  // not run yet
        Done,     // every pair applied, workbook saved
        Partial,  // saved, but some writes were refused (see refusals)
        Failed    // nothing written; error says why
    };

    Status status = Status::Pending;
    QString error;          // for Failed: a sentence naming the workbook and the reason
    int cellsChanged = 0;   // distinct cells written
    int refusedWrites = 0;  // writes the workbook refused
    QStringList refusals;   // the reasons of the first few refused writes
    int skippedFormulas = 0; // part of a cell: formula cells that matched and were left alone
    // A dry run that found changes in a workbook another program has open: why a real run
    // would not write it now.
    QString notWritable;
    // Every change, refusal and skip, when the worker was asked to collect them; none for a
    // failed workbook (nothing of it was written).
    std::shared_ptr<const ChangeLog> changes;
};
