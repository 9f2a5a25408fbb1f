/*
 * Maps each Text value to a fixed English and Spanish string and returns the one for the learner's
 * language. The table is indexed by the enum's numeric value, so its rows must stay in exactly the
 * order of the enum's 61 members. Adding a Text without a row, or reordering either list, shifts
 * every later text onto the wrong id. Placeholders such as %1 stay in the returned string for the
 * caller's arg().
 */
#include "activity_programs/activity_texts.h"

#include <array>

namespace lrv::activity {

namespace {

struct Pair {
    const char* english;
    const char* spanish;
};

// Row k belongs to the enum member with value k. For example, Close is the fifteenth member, value
// 14, so it reads row 14: "Close" or "Cerrar". The array size is the member count, so adding a
// text means growing both the enum and this number.
constexpr std::array<Pair, 61> kTexts = {{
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
    {"Write it", "Escr\u00edbelo"},
    {"Phrase %1 of %2", "Frase %1 de %2"},
    {"Write what you hear. It means:", "Escribe lo que oyes. Significa:"},
    {"This phrase cannot be heard: write it from its translation.",
     "Esta frase no se puede escuchar: escr\u00edbela a partir de su traducci\u00f3n."},
    {"Your answer", "Tu respuesta"},
    {"Check", "Comprobar"},
    {"Right! It is written: %1", "\u00a1Correcto! Se escribe: %1"},
    {"You wrote: %1", "Escribiste: %1"},
    {"%1 letters differ: %2", "%1 letras son distintas: %2"},
    {"1 letter differs: %1", "1 letra es distinta: %1"},
    {"letter %1 is \"%2\", not \"%3\"", "la letra %1 es \u00ab%2\u00bb, no \u00ab%3\u00bb"},
    {"letter %1, \"%2\", is missing", "falta la letra %1, \u00ab%2\u00bb"},
    {"\"%1\" is one too many", "sobra \u00ab%1\u00bb"},
    {"Second round: the %1 phrases you missed.", "Segunda ronda: las %1 frases que fallaste."},
    {"You wrote %1 of %2 phrases right at the first try.",
     "Escribiste bien %1 de %2 frases al primer intento."},
    {"Enter: check, then next   Ctrl+R: hear again   Ctrl+1...: letters   F5: record",
     "Intro: comprobar y seguir   Ctrl+R: escuchar   Ctrl+1...: letras   F5: grabar"},
    {"Insert %1", "Insertar %1"},
    {"The right text", "El texto correcto"},
    {"First side:", "Primera cara:"},
    {"the phrase", "la frase"},
    {"the translation", "la traducci\u00f3n"},
    {"Cards:", "Tarjetas:"},
    {"in order", "en orden"},
    {"shuffled", "barajadas"},
    {"Record yourself", "Gr\u00e1bate"},
    {"Stop recording", "Parar la grabaci\u00f3n"},
    {"No microphone was found, so nothing can be recorded.",
     "No se encontr\u00f3 ning\u00fan micr\u00f3fono, as\u00ed que no se puede grabar."},
    {"The recording stopped: the microphone could not be read.",
     "La grabaci\u00f3n se detuvo: no se pudo leer el micr\u00f3fono."},
    {"Recording... speak now.", "Grabando... habla ahora."},
    {"The model", "El modelo"},
    {"Your voice", "Tu voz"},
    {"The model lasts %1 s, your recording %2 s.", "El modelo dura %1 s, tu grabaci\u00f3n %2 s."},
    {"The model and your voice", "El modelo y tu voz"},
}};

}  // namespace

// Only the exact, case-sensitive string "Spanish" picks the Spanish column; "spanish", "French" or
// an empty language all read English. The id must be a declared Text, because it indexes the array
// directly.
QString text(Text id, const QString& learnerLanguage) {
    // The enum's underlying value is the row index.
    const Pair& pair = kTexts[static_cast<size_t>(id)];
    return QString::fromUtf8(learnerLanguage == QLatin1String("Spanish") ? pair.spanish
                                                                         : pair.english);
}

}  // namespace lrv::activity
