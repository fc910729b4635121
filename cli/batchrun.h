#pragma once

#include "commandline.h"
#include "changereport.h"
#include "progressbar.h"

#include <QHash>

#include <QObject>
#include <memory>

class Rep;

// Runs one worker per workbook, all started together, and reports each as it finishes.
class BatchRun : public QObject
{
    Q_OBJECT

public:
    BatchRun(const CommandLine &commandLine, QVector<ReplacePair> pairs, QObject *parent = nullptr);
    // Returns the process exit status: 0 all done, 1 some failed.
    int exec();

private slots:
    void onRepDone(Rep *rep);

private:
    void printError(const QString &line);
    void printResult(const QString &line);

    CommandLine m_commandLine;
    QVector<ReplacePair> m_pairs;
    int m_jobCount = 0;
    int m_doneCount = 0;
    bool m_failed = false;
    QVector<changereport::Workbook> m_report; // by job, when a report is asked for
    QHash<Rep *, int> m_jobOf;
    std::unique_ptr<ProgressBar> m_progress;
};
