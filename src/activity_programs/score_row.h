#pragma once
// The one score row an activity records at its end, in the user database named by the study set.

#include <QDateTime>
#include <QString>

#include "activity_programs/study_set_file.h"

namespace lrv::activity {

struct Score {
    int right = 0;
    int total = 0;
};

// Adds tName (line 6), tActivity, tSubject (line 7), textScore "right/total", numberScore (the
// percentage, whole), nDate "yyyy-MM-dd" and nTime "HH:mm:ss". Throws data::DbError or
// std::runtime_error with a description.
void writeScoreRow(const StudySetFile& set, const QString& activity, Score score,
                   const QDateTime& when);

}  // namespace lrv::activity
