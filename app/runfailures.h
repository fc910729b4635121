#pragma once

#include "repoutcome.h"

#include <QCoreApplication>
#include <QStringList>

// What went wrong in a run, one entry per workbook that was not fully replaced, in the order
// the reports arrived; shown once the run has finished so that a failure never passes for a
// success.
class RunFailures
{
    Q_DECLARE_TR_FUNCTIONS(RunFailures)

public:
    void clear() { m_lines.clear(); }
    // Records the outcome of one worker; a full success records nothing.
    void add(const QString &workbookPath, const RepOutcome &outcome);
    bool isEmpty() const { return m_lines.isEmpty(); }
    int count() const { return m_lines.size(); }

    // The box's text: a heading and the first few entries.
    QString summary() const;
    // Every entry, for the box's details.
    QString details() const;

private:
    QStringList m_lines;
};
