// The main menu of the Lorvanta course. The main window is the start-up object: loading it runs
// the start-up sequence, and unloading it ends the program.

#include <QApplication>
#include <QIcon>
#include <QtGlobal>
#include <cstdio>
#include <cstring>

#include "app/edition.h"
#include "app/frm_main.h"
#include "app/single_instance.h"
#include "legacy/gui/legacy_hooks.h"
#include "platform/temp_folder.h"

int main(int argc, char* argv[]) {
#ifdef LRV_EDITION_CODE
    // One build tree may stage several editions' programs from the same libraries.
    lrv::setThisProgramCode(QStringLiteral(LRV_EDITION_CODE));
#endif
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
    lrv::usePrivateTempFolder();
    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lorvanta"));
    QApplication::setQuitOnLastWindowClosed(false);
    if (const auto edition = lrv::findEdition(lrv::thisProgramCode())) {
        QApplication::setDesktopFileName(lrv::desktopId(*edition));
    }
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/lorvanta.svg")));

    // A second start brings the running copy to the front instead of opening the same profiles
    // twice.
    lrv::SingleInstance instance(lrv::SingleInstance::defaultFolder(),
                                 QStringLiteral("lorvanta-%1").arg(lrv::thisProgramCode()));
    if (!instance.claim()) {
        if (!instance.askRunningToRaise()) {
            std::fprintf(stderr, "lorvanta: the program is already running.\n");
        }
        return 0;
    }
    instance.onRaiseRequested = lrv::raiseProgramWindow;
    lrv::FrmMain::get();
    return QApplication::exec();
}
