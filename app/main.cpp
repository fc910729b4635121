#include "launcharguments.h"
#include "platform/os.h"
#include "messagelanguage.h"
#include "widget.h"

#include <QApplication>
#include <cstdio>

namespace {

// Answers on the terminal follow the locale, as the command-line tool's do; only the window
// itself is always Chinese.
void speakTheLocale() { MessageLanguage::install(MessageLanguage::fromEnvironment()); }

} // namespace

int main(int argc, char *argv[])
{
    // --version and --help are answered before the toolkit starts, so they need no display.
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    const LaunchArguments early = LaunchArguments::parse(rawArguments);
    if (early.version || early.help || !early.error.isEmpty())
        wb::platform::useParentConsole();
    if (early.version) {
        std::printf("velmoexcel %s\n", VELMOEXCEL_VERSION);
        return 0;
    }
    if (early.help || !wb::platform::displayAvailable()) {
        QCoreApplication terminal(argc, argv);
        speakTheLocale();
        if (early.help) {
            wb::platform::writeText(stdout, LaunchArguments::usage());
            return 0;
        }
        // Without a display the toolkit would abort with a long platform-plugin message; say
        // what to do instead.
        wb::platform::writeText(stderr, QStringLiteral("velmoexcel: ")
                                            + QCoreApplication::translate("LaunchArguments",
                                                                          "no display found (DISPLAY is not set); start it under a "
                                                                          "desktop session or with: xvfb-run -a %1")
                                                  .arg(rawArguments.value(0)) + u'\n');
        return 1;
    }
    QApplication a(argc, argv);
    const LaunchArguments launch = LaunchArguments::parse(QApplication::arguments());
    if (!launch.error.isEmpty()) {
        speakTheLocale();
        const LaunchArguments translated = LaunchArguments::parse(QApplication::arguments());
        wb::platform::writeText(stderr, QStringLiteral("velmoexcel: ") + translated.error + QStringLiteral("\n\n")
                                            + LaunchArguments::usage());
        return 2;
    }
    // The window's own texts are Chinese, so every message it shows is too, whatever the locale.
    MessageLanguage::install(MessageLanguage::Language::Chinese);
    Widget w;
    w.show();
    w.addCommandLineWorkbooks(launch.workbooks);
    return a.exec();
}
