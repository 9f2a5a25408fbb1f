#pragma once
// What the window benchmarks set up alike: the course and a main window over subject folders
// (as the window tests do), and small phrase fixtures.

#include <QString>
#include <string>
#include <vector>

#include "lrv-content/content_builder.h"
#include "support/course_setup.h"

namespace lrv::bench {

// Captions "Caption 1" to "Caption <lastCaption>" and the German course's codes and names.
inline void setUpCourse(int lastCaption) {
    test::setUpCourse(lastCaption, QStringLiteral("Caption "));
}

using test::makeMainWindow;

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
