#include "activity_programs/score_row.h"

#include <stdexcept>

#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"

namespace lrv::activity {

void writeScoreRow(const StudySetFile& set, const QString& activity, Score score,
                   const QDateTime& when) {
    if (score.total < 1) {
        throw std::runtime_error("an activity without phrases has no score");
    }
    data::Connection connection(
        data::makeConnectionString(set.userDatabase.toStdString(), data::kTemplatePassword));
    // No row matches: the recordset only serves to add one.
    data::Recordset scores(connection, "SELECT * FROM tblscores WHERE pkScoreID = 0");
    scores.addNew();
    scores.setText("tName", set.student.toStdString());
    scores.setText("tActivity", activity.toStdString());
    scores.setText("tSubject", set.subject.toStdString());
    scores.setText("textScore",
                   QStringLiteral("%1/%2").arg(score.right).arg(score.total).toStdString());
    scores.setNumber("numberScore", (score.right * 100 + score.total / 2) / score.total);
    scores.setText("nDate", when.date().toString(Qt::ISODate).toStdString());
    scores.setText("nTime", when.time().toString(QStringLiteral("HH:mm:ss")).toStdString());
    scores.update();
    scores.close();
    connection.close();
}

}  // namespace lrv::activity
