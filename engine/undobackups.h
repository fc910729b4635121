#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// Puts back the originals kept in a backup folder: every workbook whose file is still as the
// run saved it (same size and SHA-256) gets its original again, atomically; any other is left
// alone with the reason.
class UndoBackups
{
    Q_DECLARE_TR_FUNCTIONS(UndoBackups)

public:
    struct Result
    {
        QStringList restored;  // workbook paths, in manifest order
        QStringList leftAlone; // "path: reason", one per workbook
        QString error;         // the manifest itself could not be read
        bool ok() const { return error.isEmpty() && leftAlone.isEmpty(); }
    };

    static Result run(const QString &backupDirectory);
};
