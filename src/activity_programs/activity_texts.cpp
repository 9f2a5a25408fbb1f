#include "activity_programs/activity_texts.h"

#include <array>

namespace lrv::activity {

namespace {

struct Pair {
    const char* english;
    const char* spanish;
};

constexpr std::array<Pair, 28> kTexts = {{
    {"Flash cards", "Tarjetas"},
    {"Listening quiz", "Escucha y elige"},
    {"Turn the card", "Dar la vuelta"},
    {"I knew it", "Lo sabía"},
    {"I did not know it", "No lo sabía"},
    {"Hear it again", "Escuchar otra vez"},
    {"Second round: the %1 cards you did not know.",
     "Segunda ronda: las %1 tarjetas que no sabías."},
    {"Card %1 of %2", "Tarjeta %1 de %2"},
    {"You knew %1 of %2 cards at the first try.", "Sabías %1 de %2 tarjetas al primer intento."},
    {"Which is the translation of what you hear?", "¿Cuál es la traducción de lo que oyes?"},
    {"Right!", "¡Correcto!"},
    {"Not quite. The answer is: %1", "No exactamente. La respuesta es: %1"},
    {"Next", "Siguiente"},
    {"You chose %1 of %2 translations right.", "Elegiste bien %1 de %2 traducciones."},
    {"Close", "Cerrar"},
    {"The study set was not found:", "No se encontró el conjunto de estudio:"},
    {"The study set is damaged:", "El conjunto de estudio está dañado:"},
    {"This file is not a study set of this course:",
     "Este archivo no es un conjunto de estudio de este curso:"},
    {"Please start the activity from the course's main menu.",
     "Inicie la actividad desde el menú principal del curso."},
    {"Your score could not be saved:", "No se pudo guardar tu puntuación:"},
    {"Space: turn   1: knew it   2: did not   R: hear again",
     "Espacio: dar la vuelta   1: lo sabía   2: no   R: escuchar"},
    {"1-4: choose   R: hear again   Enter: next", "1-4: elegir   R: escuchar   Intro: siguiente"},
    {"Space", "Espacio"},
    {"Question %1 of %2", "Pregunta %1 de %2"},
    {"This phrase cannot be heard, so read it. Which is its translation?",
     "Esta frase no se puede escuchar, así que léela. ¿Cuál es su traducción?"},
    {"the right answer", "la respuesta correcta"},
    {"your choice", "tu elección"},
    {"Save the score again", "Guardar otra vez la puntuación"},
}};

}  // namespace

QString text(Text id, const QString& learnerLanguage) {
    const Pair& pair = kTexts[static_cast<size_t>(id)];
    return QString::fromUtf8(learnerLanguage == QLatin1String("Spanish") ? pair.spanish
                                                                         : pair.english);
}

}  // namespace lrv::activity
