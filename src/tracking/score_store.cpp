/*
 * Reads what the score viewer shows from the user database, and clears that database by moving its
 * file aside. Each public function opens its own connection with openUserDatabase, reads through
 * Recordset and closes the connection before it returns. readView fills a ViewContent for one of
 * the three views, and readScores turns the tblscores rows matching two bound names into display
 * lines through scoreText, dateText and timeText. When the engine can open the file,
 * clearUserDatabase takes an exclusive transaction first, so the rename happens while no other
 * connection holds the write lock.
 */
#include "tracking/score_store.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTime>
#include <optional>
#include <stdexcept>

#include "data/connection.h"
#include "data/connection_string.h"
#include "data/db_error.h"
#include "data/recordset.h"

namespace lrv::tracking {

namespace {

data::Connection openUserDatabase(const QString& path) {
    return data::Connection(
        data::makeConnectionString(path.toStdString(), data::kTemplatePassword));
}

QString textOf(const data::Field& field) {
    return QString::fromStdString(field.text());
}

// Each name joins tFirstname and tLastname with one space. An nIcon that cannot be read falls back
// to 0, but a failing pkStudentID read is not caught and ends the whole call.
std::vector<Student> readStudents(data::Connection& cn) {
    data::Recordset rs(cn, "Select * from tblUsers");
    std::vector<Student> students;
    while (!rs.eof()) {
        Student s;
        s.name = textOf(rs.field("tFirstname")) + QLatin1Char(' ') + textOf(rs.field("tLastname"));
        // A face number out of range shows no picture rather than failing the whole view.
        try {
            s.icon = static_cast<int>(rs.field("nIcon").number());
        } catch (const data::DbError&) {
            s.icon = 0;
        }
        s.id = rs.field("pkStudentID").number();
        students.push_back(s);
        rs.moveNext();
    }
    rs.close();
    return students;
}

// The first column of a stored query, by position.
std::vector<QString> readFirstColumn(data::Connection& cn, const char* query) {
    // The stored query's name becomes part of the SQL text rather than a bound value; readView
    // passes only qryActivities and qrySubjects.
    data::Recordset rs(cn, std::string("Select * from ") + query);
    std::vector<QString> names;
    while (!rs.eof()) {
        names.push_back(textOf(rs.field(0)));
        rs.moveNext();
    }
    rs.close();
    return names;
}

// Pairs a view's tblscores query, whose two placeholders take the parent name and then the node
// name, with the column shown first in each line. That column is the one of the three names the
// query does not filter by.
struct ScoreQuery {
    const char* sql;
    const char* firstColumn;
};

ScoreQuery scoreQueryOf(ScoreView view) {
    switch (view) {
        case ScoreView::Students:
            return {"Select * from tblscores where tName = ? and tActivity = ?", "tSubject"};
        case ScoreView::Activities:
            return {"Select * from tblscores where tActivity = ? and tSubject = ?", "tName"};
        case ScoreView::Subjects:
            return {"Select * from tblscores where tSubject = ? and tName = ?", "tActivity"};
    }
    // Reached only for a value outside the enum; readScores answers the null sql with no lines.
    return {nullptr, nullptr};
}

}  // namespace

// The Students view always runs both queries. Activities and Subjects skip the second one when the
// first gives no names, because buildTree then shows only the placeholder node.
ViewContent readView(const QString& path, ScoreView view) {
    data::Connection cn = openUserDatabase(path);
    ViewContent content;
    switch (view) {
        case ScoreView::Students:
            content.students = readStudents(cn);
            content.names = readFirstColumn(cn, "qryActivities");
            break;
        case ScoreView::Activities:
            content.names = readFirstColumn(cn, "qryActivities");
            if (!content.names.empty()) {
                content.secondNames = readFirstColumn(cn, "qrySubjects");
            }
            break;
        case ScoreView::Subjects:
            content.names = readFirstColumn(cn, "qrySubjects");
            if (!content.names.empty()) {
                content.students = readStudents(cn);
            }
            break;
    }
    cn.close();
    return content;
}

std::vector<ScoreLine> readScores(const QString& path, ScoreView view, const QString& parent,
                                  const QString& node) {
    // An unknown view returns no lines before any database is opened.
    const ScoreQuery query = scoreQueryOf(view);
    if (query.sql == nullptr) {
        return {};
    }
    data::Connection cn = openUserDatabase(path);
    // Example: in the Students view, parent "Ann Lee" and node "Quiz" bind tName = "Ann Lee" and
    // tActivity = "Quiz", and each line's first column is that row's tSubject.
    data::Recordset rs(cn, query.sql, {parent.toStdString(), node.toStdString()});
    std::vector<ScoreLine> lines;
    while (!rs.eof()) {
        // The field is kept whole so that its null state reaches scoreText, since its text alone
        // may not tell a null from an empty value.
        const data::Field number = rs.field("numberScore");
        lines.push_back({textOf(rs.field(query.firstColumn)),
                         scoreText(textOf(rs.field("textScore")), textOf(number), number.isNull()),
                         dateText(textOf(rs.field("nDate"))), timeText(textOf(rs.field("nTime")))});
        rs.moveNext();
    }
    rs.close();
    cn.close();
    return lines;
}

QString scoreText(const QString& textScore, const QString& numberScore, bool numberIsNull) {
    if (!textScore.isEmpty()) {
        return textScore;
    }
    if (numberIsNull) {
        return QString();
    }
    bool ok = false;
    const double value = numberScore.toDouble(&ok);
    if (!ok) {
        return numberScore;
    }
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

QString dateText(const QString& stored) {
    // The plain date form is tried first. Text that neither form reads is returned as stored.
    QDate date = QDate::fromString(stored, Qt::ISODate);
    if (!date.isValid()) {
        // A date with a time of day, as some programs store it.
        date = QDateTime::fromString(stored, Qt::ISODate).date();
    }
    return date.isValid() ? QLocale().toString(date, QLocale::ShortFormat) : stored;
}

QString timeText(const QString& stored) {
    // The same two-step parse as dateText, keeping only the time of day.
    QTime time = QTime::fromString(stored, Qt::ISODate);
    if (!time.isValid()) {
        time = QDateTime::fromString(stored, Qt::ISODate).time();
    }
    if (!time.isValid()) {
        return stored;
    }
    // The long format keeps the seconds; the time zone it may add means nothing for a score.
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    // Removing every 't' character drops the locale's time-zone field, and trimmed() then removes
    // the space it leaves at an end. For instance, a format ending in " t" keeps only its hours,
    // minutes, seconds and any AM/PM part.
    format.remove(QLatin1Char('t'));
    return QLocale().toString(time, format.trimmed());
}

QString clearUserDatabase(const QString& path) {
    // A path that is not a regular file, missing or a directory, fails here before any connection
    // is opened.
    if (!QFileInfo(path).isFile()) {
        throw std::runtime_error(
            QStringLiteral("The student database \"%1\" was not found.").arg(path).toStdString());
    }
    // Holding the write lock while the file moves means no activity is half-way through saving a
    // score; an activity that holds it longer than the wait makes the clearing fail instead.
    std::optional<data::Connection> cn;
    try {
        cn.emplace(openUserDatabase(path));
        cn->execute("BEGIN EXCLUSIVE");
    } catch (const data::DbError& e) {
        // Busy means another connection kept its lock past the engine's wait. That error is
        // rethrown so the file in use is not moved, while any other error drops the connection and
        // the file is moved without a lock.
        if (e.code() == data::errc::kBusy) {
            throw;
        }
        // A file the engine cannot read is moved aside all the same.
        cn.reset();
    }

    const QFileInfo info(path);
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    const QString base = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
                         QStringLiteral(".cleared-") + stamp;
    QString target = base + QStringLiteral(".dat");
    // Example: if "scores.cleared-<stamp>.dat" already exists, the loop tries "-2.dat", then
    // "-3.dat", until a free name is found, so two clears in the same second never overwrite each
    // other.
    for (int n = 2; QFileInfo::exists(target); ++n) {
        target = base + QStringLiteral("-%1.dat").arg(n);
    }
    QFile file(path);
    // The rename runs while the exclusive transaction is still open. errorString is read at once,
    // before the connection calls that follow.
    const bool moved = file.rename(target);
    const QString reason = file.errorString();
    if (cn) {
        try {
            cn->execute("ROLLBACK");
        } catch (const data::DbError&) {
            // Nothing was written in the transaction; closing ends it all the same.
        }
        cn->close();
    }
    // Thrown only after the transaction has ended and the connection is closed, so a failed move
    // leaves the database unlocked and as it was.
    if (!moved) {
        throw std::runtime_error(QStringLiteral("The student database \"%1\" could not be moved "
                                                "to \"%2\": %3")
                                     .arg(path, target, reason)
                                     .toStdString());
    }
    return target;
}

}  // namespace lrv::tracking
