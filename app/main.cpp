#include "widget.h"

#include <QApplication>
#include <cstdio>

namespace {

// Without a display the toolkit would abort with a long platform-plugin message; say what to
// do instead.
bool displayAvailable()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char *argv[])
{
    if (!displayAvailable()) {
        std::fprintf(stderr, "velmoexcel: no display found (DISPLAY is not set); "
                             "start it under a desktop session or with: xvfb-run -a %s\n", argv[0]);
        return 1;
    }
    QApplication a(argc, argv);
    Widget w;
    w.show();
    return a.exec();
}
