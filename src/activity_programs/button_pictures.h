#pragma once
// The pictures of the shipped activities' buttons in the main menu, drawn here: a normal and a
// highlighted one per learner language, as PNG bytes for the configuration database.

#include <QByteArray>
#include <QString>

namespace lrv::activity {

enum class ButtonArt { Flashcards, Quiz, Writing };

// A PNG of 322 × 84 pixels (the button's 161 × 42 at twice the size, for sharp screens).
// Needs a QGuiApplication for the fonts.
QByteArray buttonPicture(ButtonArt art, const QString& learnerLanguage, bool highlighted);

}  // namespace lrv::activity
