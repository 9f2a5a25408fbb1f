// Classroom mode under load, against a server of the benchmark's own on this machine (initdb,
// pg_ctl): 40 machines (processes) each logging in, creating its profile and forwarding 25
// scores from its own Users.dat, round after round, while the administrator's score viewer
// reads every view; then each view alone over 100,000 score rows.
//
//   classroom_bench [--seconds N] [--machines N] [--quick]

#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench_report.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "lrv-content/content_builder.h"
#include "platform/services.h"
#include "userdb/classroom.h"
#include "userdb/forwarding.h"
#include "userdb/pg_server.h"

using namespace lrv;

namespace {

double percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// One machine: rounds of log in, new profile, 25 scores written and forwarded, until the end.
// Each forward's time (sending one row and marking it) goes to `out`, one number a line.
void machine(int number, const QString& connection, const QString& folder, double seconds,
             int scoresPerRound, std::FILE* out) {
    auto server = userdb::createClassroomServer(connection);
    const QString path = folder + QStringLiteral("/Users%1.dat").arg(number);
    content::makeUserDatabase(path.toStdString(), {});
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; clock.elapsed() < seconds * 1000; ++round) {
        const auto profiles = server->listProfiles();
        if (!profiles.empty()) {
            server->checkPassword(profiles.front().id, "");
        }
        const std::string first = "Machine" + std::to_string(number);
        const std::string last = "Round" + std::to_string(round);
        server->addProfile(first, last, userdb::folded(QString::fromStdString(first + " " + last)),
                           "", 1 + number % 40);
        {
            data::Connection cn(
                data::makeConnectionString(path.toStdString(), data::kTemplatePassword));
            for (int i = 0; i < scoresPerRound; ++i) {
                cn.execute(
                    "INSERT INTO tblscores (tName, tActivity, tSubject, numberScore, nDate, "
                    "nTime) VALUES (?, ?, ?, ?, '2026-12-13', '10:00:00')",
                    {first + " " + last, std::string("Activity ") + std::to_string(i % 20),
                     std::string("Subject ") + std::to_string(i % 50), static_cast<long long>(i)});
            }
            cn.close();
        }
        QElapsedTimer one;
        one.start();
        userdb::forwardScores(path, *server, [&] {
            std::fprintf(out, "%.4f\n", double(one.nsecsElapsed()) / 1e6);
            one.restart();
        });
    }
    std::fflush(out);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    double seconds = bench::quick() ? 10 : 60;
    int machines = 40;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--machines") == 0 && i + 1 < argc) {
            machines = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--quick") == 0) {
            seconds = 10;
        }
    }
    modMain::overrideProgramDir(QStringLiteral(LRV_BENCH_PROGRAM_DIR));
    QTemporaryDir folder;
    std::printf("starting a server...\n");
    test::PgServer server;
    server.sql(QStringLiteral("CREATE DATABASE class"));
    server.sql(
        QStringLiteral("CREATE ROLE lorvanta_client NOLOGIN; CREATE ROLE machine LOGIN "
                       "PASSWORD 'pw' IN ROLE lorvanta_client"));
    userdb::createClassroomServer(server.superConnection(QStringLiteral("class")))->initialise();
    const QString connection = server.tcpConnection(QStringLiteral("machine"), QStringLiteral("pw"),
                                                    QStringLiteral("class"));
    auto viewer = userdb::createClassroomServer(connection);
    viewer->addProfile("Teacher", "Admin", "TEACHER ADMIN", "KEY", 1);

    std::printf("%d machines for %.0f s...\n", machines, seconds);
    std::vector<pid_t> children;
    std::vector<QString> outputs;
    for (int m = 0; m < machines; ++m) {
        outputs.push_back(folder.path() + QStringLiteral("/times%1").arg(m));
        const pid_t child = ::fork();
        if (child == 0) {
            std::FILE* out = std::fopen(outputs.back().toLocal8Bit().constData(), "w");
            machine(m, connection, folder.path(), seconds, 25, out);
            std::fclose(out);
            ::_exit(0);
        }
        children.push_back(child);
    }
    // The score viewer meanwhile: every view, then one node of each.
    std::vector<double> viewTimes;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        QElapsedTimer one;
        one.start();
        viewer->students("KEY");
        viewer->names("KEY", 0);
        viewer->names("KEY", 1);
        viewer->scores("KEY", 1, "Activity 1", "Subject 1");
        viewTimes.push_back(double(one.nsecsElapsed()) / 1e6 / 4);
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    std::vector<double> forwards;
    for (const QString& output : outputs) {
        if (std::FILE* in = std::fopen(output.toLocal8Bit().constData(), "r")) {
            for (double v; std::fscanf(in, "%lf", &v) == 1;) {
                forwards.push_back(v);
            }
            std::fclose(in);
        }
    }
    const double elapsed = double(clock.elapsed()) / 1000;
    std::printf("%zu scores forwarded in %.1f s\n", forwards.size(), elapsed);
    bench::report("classroom.scores_per_second", double(forwards.size()) / elapsed, "1/s");
    bench::report("classroom.forward.p50", percentile(forwards, 0.5), "ms");
    bench::report("classroom.forward.p99", percentile(forwards, 0.99), "ms");
    bench::report("classroom.view_under_load.p99", percentile(viewTimes, 0.99), "ms");

    // The views alone over 100,000 rows.
    server.sql(QStringLiteral(
                   "INSERT INTO lorvanta.profiles (first_name, last_name, name_key, face) "
                   "SELECT 'First' || i, 'Last' || i, 'FIRST' || i || ' LAST' || i, 1 + i % 40 "
                   "FROM generate_series(0, 199) i; "
                   "INSERT INTO lorvanta.scores (row_key, profile_id, t_name, t_activity, "
                   "t_subject, number_score, n_date, n_time) "
                   "SELECT 'bench' || i, p.id, p.first_name || ' ' || p.last_name, "
                   "'Activity ' || (i * 7 % 20), 'Subject ' || (i * 13 % 50), (i % 101)::text, "
                   "'2026-12-13', '10:00:00' FROM generate_series(1, 100000) i "
                   "JOIN lorvanta.profiles p ON p.name_key = 'FIRST' || (i % 200) || ' LAST' || "
                   "(i % 200); ANALYZE"),
               QStringLiteral("class"));
    struct View {
        const char* id;
        std::function<void()> read;
    };
    const View views[] = {
        {"students",
         [&] {
             viewer->students("KEY");
             viewer->names("KEY", 0);
         }},
        {"activities",
         [&] {
             viewer->names("KEY", 0);
             viewer->names("KEY", 1);
         }},
        {"subjects",
         [&] {
             viewer->names("KEY", 1);
             viewer->students("KEY");
         }},
        {"click", [&] { viewer->scores("KEY", 0, "First7 Last7", "Activity 9"); }},
    };
    for (const View& v : views) {
        std::vector<double> times;
        for (int i = 0; i < bench::runs(20); ++i) {
            QElapsedTimer one;
            one.start();
            v.read();
            times.push_back(double(one.nsecsElapsed()) / 1e6);
        }
        bench::report(std::string("classroom.view.") + v.id, percentile(times, 0.5), "ms");
    }
    return 0;
}
