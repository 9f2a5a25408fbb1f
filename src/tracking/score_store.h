#pragma once
// What the score viewer reads from the user database, and clearing it. No window code here.
// Every call opens its own connection and closes it before it returns.

#include <QString>
#include <vector>

namespace lrv::tracking {

// The three directions of the score viewer, in the order of its list of views.
enum class ScoreView { Students = 0, Activities = 1, Subjects = 2 };

struct Student {
    QString name;  // tFirstname & " " & tLastname, as tName holds it
    int icon = 0;  // face 1-40
    long long id = 0;
};

// Everything a view's tree is built from, read at once so that a failing query leaves no half
// tree: the top-level names and the names repeated under each of them. For the student view
// `students` are the top level and `names` the activities; for the subject view `names` are
// the top level and `students` the second level.
struct ViewContent {
    std::vector<Student> students;
    std::vector<QString> names;
    std::vector<QString> secondNames;  // the activity view's subjects
};

// Reads what the view needs, in the order the database returns it. The second list is read only
// when the first query of the view has rows. Throws lrv::data::DbError.
ViewContent readView(const QString& path, ScoreView view);

// One line of the score list, ready to show.
struct ScoreLine {
    QString first;  // the view's first column: subject, student or activity
    QString score;
    QString date;
    QString time;
};

// The rows of tblscores for the parent node `parent` and the clicked node `node` of a view.
// The names travel as bound values, so quotes and other characters in them are matched as
// they are. Throws lrv::data::DbError.
std::vector<ScoreLine> readScores(const QString& path, ScoreView view, const QString& parent,
                                  const QString& node);

// The score as shown: the text score when it is neither null nor empty, else the number score
// in the user's locale, else "".
QString scoreText(const QString& textScore, const QString& numberScore, bool numberIsNull);
// The stored ISO date "yyyy-MM-dd" and time "HH:mm:ss" in the user's locale; any other stored
// text is shown as it is.
QString dateText(const QString& stored);
QString timeText(const QString& stored);

// Clears the student database by moving `path` beside itself to
// "<name>.cleared-<yyyy-MM-dd_HH-mm-ss>.dat", so that a mistaken clear can be undone by hand.
// The move is made while no other program writes the file (an activity saving a score is waited
// for, as any database access waits). Returns the new path. Throws std::runtime_error (or
// lrv::data::DbError) with a description when the file is missing, in use, or cannot be moved;
// then nothing has changed.
QString clearUserDatabase(const QString& path);

}  // namespace lrv::tracking
