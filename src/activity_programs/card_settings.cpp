/*
 * Keeps two flash-card choices per student under one current-user registry key. Each value is
 * named by the setting and the student joined by a blank; for student "s1" they are "FirstSide s1"
 * and "Order s1". Each value is stored as a word; anything other than "translation" or "shuffled"
 * reads as false, and so do missing values through their defaults.
 */
#include "activity_programs/card_settings.h"

#include "platform/registry.h"

namespace lrv::activity {

namespace {

// One file for every edition: a student's way of working does not depend on the language.
const QString kKey = QStringLiteral("Software\\Lorvanta\\Flashcards");

QString valueName(const QString& what, const QString& student) {
    return what + QLatin1Char(' ') + student;
}

}  // namespace

// With nothing saved, the defaults "phrase" and "in order" compare false, giving CardSettings' own
// defaults.
CardSettings loadCardSettings(const QString& student) {
    using modRegistry::Get_Registry_Value;
    CardSettings s;
    s.translationFirst =
        Get_Registry_Value(HKEY_CURRENT_USER, kKey, valueName(QStringLiteral("FirstSide"), student),
                           QStringLiteral("phrase")) == QLatin1String("translation");
    s.shuffled =
        Get_Registry_Value(HKEY_CURRENT_USER, kKey, valueName(QStringLiteral("Order"), student),
                           QStringLiteral("in order")) == QLatin1String("shuffled");
    return s;
}

// Both values are written in one call, so both always reflect the same settings.
void saveCardSettings(const QString& student, const CardSettings& settings) {
    modRegistry::Save_Registry_Values(
        HKEY_CURRENT_USER, kKey,
        {{valueName(QStringLiteral("FirstSide"), student),
          settings.translationFirst ? QStringLiteral("translation") : QStringLiteral("phrase")},
         {valueName(QStringLiteral("Order"), student),
          settings.shuffled ? QStringLiteral("shuffled") : QStringLiteral("in order")}});
}

}  // namespace lrv::activity
