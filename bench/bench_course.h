#pragma once
// What the window benchmarks set up alike: the course as a started program knows it, a main
// window over subject folders, and small phrase fixtures.

#include <QString>
#include <string>
#include <vector>

#include "app/frm_main.h"
#include "app/shared_state.h"
#include "lrv-content/content_builder.h"

namespace lrv::bench {

// Captions "Caption 1" to "Caption <lastCaption>" and the German course's codes and names.
inline void setUpCourse(int lastCaption) {
    Captions.redim(lastCaption + 1);
    for (int n = 1; n <= lastCaption; ++n) {
        Captions.set(n, QStringLiteral("Caption %1").arg(n));
    }
    ProgramCode = QStringLiteral("lrvger");
    ProductTitle = QStringLiteral("Lorvanta German");
    LanguageCode = QStringLiteral("ger");
    LearnerLanguage = QStringLiteral("English");
}

// A main window over the subject folders, built but neither loaded nor shown; the folders
// become the program's subject folders.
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

// `count` phrases with short texts, each with a sound of `samples` 16-bit samples.
inline std::vector<content::PhraseRow> smallPhrases(int count, std::size_t samples = 2000) {
    std::vector<content::PhraseRow> rows;
    const auto sound = content::tinyWav(samples);
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        rows.push_back({"Satz " + n, "phrase " + n, "other " + n, sound, 0});
    }
    return rows;
}

}  // namespace lrv::bench
