// The main menu of the Lorvanta course. The main window is the start-up object: loading it runs
// the start-up sequence, and unloading it ends the program.

#include <QApplication>
#include <QtGlobal>
#include <cstdio>
#include <cstring>

#include "app/frm_main.h"
#include "legacy/gui/legacy_hooks.h"

int main(int argc, char* argv[]) {
    // Teachers convert files of the earlier edition without starting the windows.
    if (argc > 1 && std::strcmp(argv[1], "--convert") == 0) {
        QCoreApplication app(argc, argv);
        QStringList files = QCoreApplication::arguments().mid(2);
        return lrv::runConvertCommand(files);
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr,
                     "lorvanta: no display found. Start it on a desktop, or set DISPLAY (for "
                     "example under Xvfb), or QT_QPA_PLATFORM=offscreen.\n");
        return 2;
    }
    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lorvanta"));
    QApplication::setQuitOnLastWindowClosed(false);
    lrv::FrmMain::get();
    return QApplication::exec();
}
