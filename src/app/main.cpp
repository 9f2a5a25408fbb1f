// The main menu of the Lorvanta course. The main window is the start-up object: loading it runs
// the start-up sequence, and unloading it ends the program.

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QtGlobal>
#include <cstdio>

#include "app/command_line.h"
#include "app/edition.h"
#include "app/frm_main.h"
#include "app/single_instance.h"
#include "legacy/gui/legacy_hooks.h"
#include "platform/temp_folder.h"
#include "userdb/background_forwarder.h"
#include "userdb/classroom_commands.h"

namespace {

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

}  // namespace

int main(int argc, char* argv[]) {
#ifdef LRV_EDITION_CODE
    // One build tree may stage several editions' programs from the same libraries.
    lrv::setThisProgramCode(QStringLiteral(LRV_EDITION_CODE));
#endif
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << lrv::cli::argumentText(argv[i]);
    }
    // Decided before anything else: a mistake or a question about the program opens no window
    // and needs no display.
    const lrv::cli::Decision decision = lrv::cli::decide(arguments);
    switch (decision.action) {
        case lrv::cli::Action::PrintHelp:
            print(stdout, lrv::cli::helpText());
            return decision.exitCode;
        case lrv::cli::Action::PrintVersion:
            print(stdout, lrv::cli::versionText());
            return decision.exitCode;
        case lrv::cli::Action::Refuse:
            print(stderr, decision.message + QLatin1Char('\n'));
            return decision.exitCode;
        case lrv::cli::Action::Convert: {
            // Teachers convert files of the earlier edition without starting the windows.
            QCoreApplication app(argc, argv);
            return lrv::runConvertCommand(decision.arguments);
        }
        case lrv::cli::Action::ClassroomInit:
        case lrv::cli::Action::ClassroomImport: {
            // Setting up a classroom server and bringing a machine's profiles in, without windows.
            QCoreApplication app(argc, argv);
            return lrv::userdb::runClassroomCommand(
                decision.action == lrv::cli::Action::ClassroomInit
                    ? QStringLiteral("--classroom-init")
                    : QStringLiteral("--classroom-import"),
                decision.arguments, stdout, stderr);
        }
        case lrv::cli::Action::RunProgram:
            break;
    }
    if (!decision.platformChosen && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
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
    const auto edition = lrv::findEdition(lrv::thisProgramCode());
    if (edition) {
        QApplication::setDesktopFileName(lrv::desktopId(*edition));
    }
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/lorvanta.svg")));

    // A second start brings the running copy to the front instead of opening the same profiles
    // twice.
    lrv::SingleInstance instance(lrv::SingleInstance::defaultFolder(),
                                 QStringLiteral("lorvanta-%1").arg(lrv::thisProgramCode()));
    if (int exitCode = 0; !lrv::claimOrHandOver(
            instance, edition ? edition->productTitle : QStringLiteral("Lorvanta"), exitCode)) {
        return exitCode;
    }
    instance.onRaiseRequested = lrv::raiseProgramWindow;
    lrv::FrmMain::get();
    const int code = QApplication::exec();
    lrv::userdb::stopForwarding();
    return code;
}
