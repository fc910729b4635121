#pragma once

#include "replaceoptions.h"
#include "replacepair.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QVector>

struct CommandLine
{
    Q_DECLARE_TR_FUNCTIONS(CommandLine)

public:
    bool byPosition = false;
    ReplaceOptions options; // --all-sheets, --part, --ignore-case, --ignore-width, --regex
    bool dryRun = false;
    int jobs = 0; // 0: as many as the machine has cores
    QString pairsFile;
    QString backupDir; // --backup: keep the originals here
    QString reportFile; // --report: every change as CSV
    QString undoDir;   // --undo: put back the originals kept here, and nothing else
    QVector<ReplacePair> pairs; // from --pair, in order
    QStringList workbooks; // as given: workbooks and folders
    bool recursive = false; // --recursive: folders with their subfolders
    bool help = false;
    bool version = false;
    QString error; // a usage error

    static CommandLine parse(const QStringList &arguments);
    static QString usage();
};
