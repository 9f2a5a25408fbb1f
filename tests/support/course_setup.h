#pragma once
// The course as a started program knows it, and a main window over subject folders: set up alike
// by the window tests and the benchmarks. Header only and free of the test framework, so that
// the benchmarks can use it too.

#include <QString>

#include "app/frm_main.h"
#include "app/shared_state.h"

namespace lrv::test {

// Captions "<prefix>1" to "<prefix><lastCaption>" (later numbers missing) and the German
// course's codes and names.
inline void setUpCourse(int lastCaption, const QString& prefix) {
    Captions.redim(lastCaption + 1);
    for (int n = 1; n <= lastCaption; ++n) {
        Captions.set(n, prefix + QString::number(n));
    }
    ProgramCode = QStringLiteral("lrvger");
    ProductTitle = QStringLiteral("Lorvanta German");
    LanguageCode = QStringLiteral("ger");
    LearnerLanguage = QStringLiteral("English");
}

// A main window over the subject folders `installed` and `virtualDir`, built but neither loaded
// nor shown; the folders become the program's subject folders.
inline FrmMain* makeMainWindow(const QString& installed, const QString& virtualDir) {
    InstalledSubjectsDir = installed;
    VirtualSubjectsDir = virtualDir;
    auto* main = new FrmMain();
    main->File1.setPattern(QStringLiteral("*.ger"));
    main->File1.setPath(installed);
    main->File2.setPattern(QStringLiteral("*.vger"));
    main->File2.setPath(virtualDir);
    return main;
}

}  // namespace lrv::test
