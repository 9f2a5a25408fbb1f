#pragma once
// The activity programs' own texts, in the two learner languages. They live here rather than in
// the course's caption table: an activity is a separate program and must read its texts even
// when the course's files cannot be read.

#include <QString>

namespace lrv::activity {

enum class Text {
    FlashcardsName,
    QuizName,
    TurnCard,
    KnewIt,
    MissedIt,
    HearAgain,
    SecondRound,
    CardOf,
    FlashcardsResult,
    WhichTranslation,
    Right,
    NotQuite,
    Next,
    QuizResult,
    Close,
    Missing,
    Damaged,
    Foreign,
    StartFromMenu,
    ScoreNotSaved,
    KeysFlashcards,
    KeysQuiz,
    SpaceKey,  // the key's name on the button that it works
    QuestionOf,
    CannotHear,
    RightMark,
    ChosenMark,
    SaveAgain,
    // The writing activity
    WriteItName,
    PhraseOf,
    WriteWhatYouHear,
    WriteFromTranslation,
    YourAnswer,
    Check,
    RightSpelling,
    YouWrote,
    LettersDiffer,
    LetterDiffers,
    DiffWrong,
    DiffMissing,
    DiffExtra,
    WriteSecondRound,
    WriteResult,
    KeysWriting,
    InsertLetter,
    CorrectText,
    // The flash cards' settings
    FirstSide,
    PhraseSide,
    TranslationSide,
    CardOrder,
    InOrder,
    Shuffled,
    // Recording one's voice
    Record,
    StopRecording,
    NoMicrophone,
    RecordingLost,
    Recording,
    ModelVoice,
    YourVoice,
    WaveSummary,
    Waveforms,
};

// The text in "English" or "Spanish" (the study set's line 4); any other language reads English.
// "%1", "%2" are filled in by the caller.
QString text(Text id, const QString& learnerLanguage);

}  // namespace lrv::activity
