// Builds an activity's configuration database with its button pictures:
//   lrv-activity-cfg <flashcards|quiz|writing> <file.cfg>
// An existing file is replaced.

#include <QFile>
#include <QGuiApplication>
#include <cstdio>

#include "activity_programs/button_pictures.h"
#include "lrv-content/content_builder.h"

// Exit codes: 2 for wrong usage, 1 when the database cannot be built, 0 on success.
int main(int argc, char** argv) {
    using namespace lrv::activity;
    // Drawing needs fonts, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // A platform the caller chose is kept; only an unset one becomes offscreen.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Exactly two arguments after the program name, and the mode names are case-sensitive.
    if (args.size() != 3 ||
        (args[1] != "flashcards" && args[1] != "quiz" && args[1] != "writing")) {
        std::fprintf(stderr, "usage: lrv-activity-cfg <flashcards|quiz|writing> <file.cfg>\n");
        return 2;
    }
    const ButtonArt art = args[1] == "flashcards" ? ButtonArt::Flashcards
                          : args[1] == "quiz"     ? ButtonArt::Quiz
                                                  : ButtonArt::Writing;
    // Each picture is drawn, then copied from QByteArray into the builder's byte type.
    auto bytes = [art](const char* language, bool lit) {
        const QByteArray png = buttonPicture(art, QLatin1String(language), lit);
        return lrv::content::Bytes(png.begin(), png.end());
    };
    try {
        // The old file is removed before building, and the result of the removal is not checked.
        QFile::remove(args[2]);
        // The order is English normal, English highlighted, Spanish normal, Spanish highlighted.
        lrv::content::makeActivityConfig(args[2].toStdString(), bytes("English", false),
                                         bytes("English", true), bytes("Spanish", false),
                                         bytes("Spanish", true));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lrv-activity-cfg: %s\n", e.what());
        return 1;
    }
    return 0;
}
