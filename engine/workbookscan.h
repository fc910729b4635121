#pragma once

#include <QString>
#include <QStringList>

// The workbooks in a folder, as 添加目录 lists them and velmoexcel-cli takes a folder: the
// folder's own files, and with subfolders those of every folder below, depth-first, in name
// order ignoring case (files and folders interleaved), hidden entries left out, each real folder
// once. Owner files of Excel and WPS ("~$name.xlsx") and LibreOffice's lock files are never
// workbooks.
namespace workbookscan {

enum class Names {
    Window,     // names ending in ".xls" or ".xlsx", exactly so (the window's lists)
    AnyWorkbook // also ".xlsm" and XML Spreadsheet 2003 files named ".xml", letter case ignored
};

// Appends what is found under folder to found. A missing or unreadable folder adds nothing.
void scan(const QString &folder, bool withSubfolders, Names names, QStringList *found);

} // namespace workbookscan
