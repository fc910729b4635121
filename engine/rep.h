#pragma once

#include "replaceoptions.h"
#include "replacepair.h"
#include "repoutcome.h"
#include "workgate.h"

#include <QMetaType>
#include <QThread>
#include <QVector>

// One replace job on one workbook, on a thread of its own: open the workbook, apply the pairs
// to its active sheet, save it. done() is the thread's last act, emitted exactly once.
class Rep : public QThread
{
    Q_OBJECT

public:
    Rep(QString workbookPath, QVector<ReplacePair> pairs, bool matchByContent, QObject *parent);
    explicit Rep(QObject *parent = nullptr);
    ~Rep() override;

    // Replaces the job; meaningful only before the thread starts.
    void setJob(const QString &workbookPath, const QVector<ReplacePair> &pairs, bool matchByContent);
    // How content mode matches and which sheets the job covers; meaningful only before the
    // thread starts. The defaults: whole cell text, exact, the active sheet.
    void setOptions(const ReplaceOptions &options) { m_options = options; }
    const ReplaceOptions &options() const { return m_options; }
    // Counts what would change and leaves the file as it is.
    void setDryRun(bool dryRun) { m_dryRun = dryRun; }

    const QString &workbookPath() const { return m_workbookPath; }
    // Valid once done() has been emitted.
    const RepOutcome &outcome() const { return m_outcome; }

signals:
    void done(Rep *rep);

protected:
    void run() override;

private:
    RepOutcome work();

    QString m_workbookPath;
    QVector<ReplacePair> m_pairs;
    bool m_matchByContent = true;
    ReplaceOptions m_options;
    bool m_dryRun = false;
    FileTurn m_turn;
    RepOutcome m_outcome;
};

Q_DECLARE_METATYPE(Rep *)
