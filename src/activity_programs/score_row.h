#pragma once
// The one score row an activity records at its end, in the user database named by the study set,
// with one answer row per phrase answered (data/answers.h).

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "activity_programs/study_set_file.h"

namespace lrv::activity {

struct Score {
    int right = 0;
    int total = 0;
    // Per phrase of the study set, in its order: whether the first answer to it was right;
    // nullopt for a phrase not answered.
    std::vector<std::optional<bool>> answers;
};

// Adds tName (line 6), tActivity, tSubject (line 7), textScore "right/total", numberScore (the
// percentage, whole), nDate "yyyy-MM-dd" and nTime "HH:mm:ss"; and, when the study set came with
// its keys, one tblAnswers row per phrase answered, in the same transaction. Throws
// data::DbError or std::runtime_error with a description.
void writeScoreRow(const StudySetFile& set, const QString& activity, const Score& score,
                   const QDateTime& when);

}  // namespace lrv::activity
