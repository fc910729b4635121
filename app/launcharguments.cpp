/*
 * Sorts the command line into flags, workbooks and the first unknown option without acting on any
 * of them, and keeps no state, so main can parse again once a language is installed to get the
 * error translated.
 */
#include "launcharguments.h"

LaunchArguments LaunchArguments::parse(const QStringList &arguments)
{
    LaunchArguments launch;
    bool optionsEnded = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        // A lone - counts as a workbook, and so does everything after --: with -- -a.xls, the name
        // -a.xls is taken.
        if (optionsEnded || !arg.startsWith(u'-') || arg == QLatin1String("-")) {
            if (!arg.isEmpty())
                launch.workbooks << arg;
        } else if (arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (arg == QLatin1String("--version")) {
            launch.version = true;
        } else if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            launch.help = true;
        } else if (launch.error.isEmpty()) {
            launch.error = tr("unknown option %1").arg(arg);
        }
    }
    return launch;
}

QString LaunchArguments::usage()
{
    return tr(
        "Usage: velmoexcel [--version | --help] [WORKBOOK...]\n"
        "\n"
        "Opens the window; the workbooks given join the list of Mode 1 (方式1), as if dropped\n"
        "onto the window.\n"
        "\n"
        "  --version     print the version and exit\n"
        "  -h, --help    show this text\n"
        "\n"
        "For batch jobs without a window see velmoexcel-cli.\n");
}
