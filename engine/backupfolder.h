#pragma once

#include "backupmanifest.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QString>
#include <mutex>

// A folder that keeps the originals of the workbooks a run saves, with manifest.tsv naming
// each one, so that the run can be undone. Shared by the workers of a run: every operation
// may be called from any thread.
class BackupFolder
{
    Q_DECLARE_TR_FUNCTIONS(BackupFolder)

public:
    explicit BackupFolder(QString directory);

    const QString &directory() const { return m_directory; }

    // Before a workbook is saved: copies it into the folder (created if missing) under its
    // own name, or with a numbered suffix when that is taken, durably. False with a sentence
    // naming the workbook and the reason when the copy or the manifest cannot be written:
    // the workbook must then not be saved.
    bool keep(const QString &workbookPath, QString *backupName, QString *error);
    // Right before the save replaces the workbook: records the size and SHA-256 of savedFile
    // (the finished new version) in the manifest, durably, so that undo finds the original
    // whenever the workbook has been replaced. False with a sentence when it cannot: the
    // workbook must then not be saved.
    bool record(const QString &workbookPath, const QString &backupName, const QString &savedFile, QString *error);
    // The save did not happen: the copy goes again, unless the manifest lists it already (the
    // save failed after that), where undo finds the workbook already as it was.
    void discard(const QString &backupName);

private:
    bool openManifest(QString *error);
    QString freeName(const QString &fileName) const;

    QString m_directory;
    std::mutex m_mutex;
    QFile m_manifest;
    QSet<QString> m_reserved; // names handed out in this run (their files may not exist yet)
    QSet<QString> m_recorded; // names the manifest lists
};
