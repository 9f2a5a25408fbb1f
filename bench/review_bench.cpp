// Choosing the phrases due for review in a large school: 200 students who answered 2,000
// phrases each (400,000 answer rows, interleaved as many sessions would leave them). Times
// duePhrases for one student, as opening "Phrases to review" does, without the subjects' check.
// Run by bench/run-all from a Release build; figures go to docs/performance.md.

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench_report.h"
#include "data/answers.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/row_reader.h"
#include "lrv-content/content_builder.h"
#include "tracking/review_store.h"

using namespace lrv;

namespace {

// The SQL below writes 200 students and 100 phrases per subject as literals, so these counts must
// stay in step with it; 200 × 2,000 gives the 400,000 rows.
constexpr int kStudents = 200;
constexpr int kPhrases = 2000;

// Builds the same name the INSERT composes from 'First' || n || ' Last' || n, so a query for
// student s finds that student's 2,000 rows.
std::string studentName(int s) {
    return "First" + std::to_string(s) + " Last" + std::to_string(s);
}

}  // namespace

int main() {
    QTemporaryDir dir;
    const std::string path = (dir.path() + QStringLiteral("/Users.dat")).toStdString();
    std::vector<content::UserRow> users;
    for (int s = 0; s < kStudents; ++s) {
        users.push_back({"First" + std::to_string(s), "Last" + std::to_string(s), "", 1 + s % 40});
    }
    content::makeUserDatabase(path, users);

    std::printf("building %d answer rows...\n", kStudents * kPhrases);
    QElapsedTimer build;
    build.start();
    {
        data::Connection cn(data::makeConnectionString(path, data::kTemplatePassword));
        // Worked row: i = 401 gives student 1, phrase index 2, file subject0.ger, nPhrase 3,
        // bRight true (401 % 3 = 2), and a date two days after 1 January.
        data::Transaction transaction(cn);
        // Row i: student i % 200, phrase i / 200 of 20 subjects of 100 phrases; every third
        // answer wrong; dates over two months.
        cn.execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                   std::to_string(kStudents * kPhrases - 1) +
                   ") INSERT INTO tblAnswers (tName, tSubjectFile, nPhrase, bRight, nDate, nTime) "
                   "SELECT 'First' || (i % 200) || ' Last' || (i % 200), "
                   "'subject' || ((i / 200) / 100) || '.ger', (i / 200) % 100 + 1, (i % 3) <> 0, "
                   "date('2026-01-01', '+' || ((i / 200) % 59) || ' days'), "
                   "printf('%02d:%02d:%02d', i % 24, (i / 24) % 60, i % 60) FROM n");
        transaction.commit();
    }
    std::printf("  in %.1f s\n", double(build.elapsed()) / 1000);

    {
        data::Connection cn(data::makeConnectionString(path, data::kTemplatePassword));
        // Asks SQLite how it would run the student query that duePhrases uses, bound to student 0,
        // without running it.
        data::RowReader plan(cn, std::string("EXPLAIN QUERY PLAN ") + review::kStudentAnswersSql,
                             {studentName(0)});
        bool covering = false;
        while (plan.next()) {
            const std::string detail(plan.text(plan.position("detail")));
            std::printf("  plan: %s\n", detail.c_str());
            // Once any plan line names the covering index idxAnswersDue, the flag stays set; a
            // plan with no such line reports 0.
            covering = covering || detail.find("COVERING INDEX idxAnswersDue") != std::string::npos;
        }
        lrv::bench::report("review.covering_index", covering ? 1 : 0, "yes/no");
    }

    // Noon on 1 March, one day after the last answer date (day 58 after 1 January is 28 February).
    const review::LocalSeconds now = review::localSeconds(2026, 3, 1, 12 * 3600);
    // Fixed seed, so every run times the same sequence of students.
    std::mt19937 random(25);
    std::vector<double> times;
    size_t due = 0;
    const int runs = lrv::bench::runs(60);
    for (int r = 0; r < runs; ++r) {
        const std::string name = studentName(int(random() % kStudents));
        QElapsedTimer timer;
        timer.start();
        const review::ReviewList list = review::duePhrases(path, name, now, 10);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        due += list.due.size();
    }
    std::sort(times.begin(), times.end());
    // After sorting, the upper middle element: with 60 runs, index 30.
    const double median = times[times.size() / 2];
    std::printf(
        "due phrases of one student (%d answered): median %.2f ms, max %.2f ms, %.1f "
        "listed on average\n",
        kPhrases, median, times.back(), double(due) / runs);
    lrv::bench::report("review.due", median, "ms");
    lrv::bench::report("review.due.max", times.back(), "ms");
    // Exit status 1 when no run listed a due phrase, so a timing of empty lists does not pass
    // unnoticed.
    return due > 0 ? 0 : 1;
}
