#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// The window's command line: velmoexcel [--version] [--help] [--] [WORKBOOK...]. The toolkit's
// own options (-platform, -style, ...) are taken out by QApplication before this sees them.
struct LaunchArguments
{
    Q_DECLARE_TR_FUNCTIONS(LaunchArguments)

public:
    bool version = false;
    bool help = false;
    QStringList workbooks; // as given; "Open with" in a file manager passes full paths
    QString error;         // the first unknown option; the rest is still read

    static LaunchArguments parse(const QStringList &arguments); // arguments[0] is the program
    static QString usage();
};
