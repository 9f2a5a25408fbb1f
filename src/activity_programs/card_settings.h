#pragma once
// The flash cards' own settings, remembered per student in the user's settings file.

#include <QString>

namespace lrv::activity {

struct CardSettings {
    bool translationFirst = false;  // the translation on the front, the phrase on the back
    bool shuffled = false;          // the cards in a new order each session
};

// The student's settings (line 6 of the study set); the defaults when none were saved.
CardSettings loadCardSettings(const QString& student);
void saveCardSettings(const QString& student, const CardSettings& settings);

}  // namespace lrv::activity
