// Classroom mode under load, against a server of the benchmark's own on this machine (initdb,
// pg_ctl; each commit flushed to disk, as a school's server runs). Then each view alone over
// 100,000 score rows.
//
// A class at work: 40 machines (processes) each log in, create a profile and forward 25 scores,
// one score every 2.4 s per machine (an activity ended, its row written to the machine's own
// Users.dat and forwarded at once), the machines starting staggered, spread over the stretch;
// meanwhile the administrator's score viewer reads every view without pause. One forward is the
// whole pass as the main menu runs it: open Users.dat, read what is not marked, send, mark.
// Then the ceiling: the same machines doing the same without waiting, for a shorter stretch,
// with the server killed halfway (as a crash would) and started again: every row written must
// reach the server once.
//
//   classroom_bench [--seconds N] [--saturated N] [--machines N] [--quick]

#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

// A class's pace: one score every 2.4 s per machine, 25 scores a machine in a minute.
constexpr double kPaceMs = 2400;
constexpr int kScoresPerRound = 25;

double percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

double msSince(const QElapsedTimer& clock) {
    return double(clock.nsecsElapsed()) / 1e6;
}

// One stretch of the load: how long, and whether at the class's pace or as fast as the machines
// can (rounds of a new profile and 25 scores until the end).
struct Stretch {
    double seconds = 0;
    bool paced = true;
};

// One machine. Per forward, one line to `out`: the whole pass, and the part of it until the
// server had committed (opening Users.dat, reading what is unmarked, the server call); the rest
// is marking the row in Users.dat and closing it.
void machine(int number, int machines, const QString& connection, const QString& folder,
             const Stretch& stretch, std::FILE* out) {
    auto server = userdb::createClassroomServer(connection);
    const QString path = folder + QStringLiteral("/Users%1.dat").arg(number);
    content::makeUserDatabase(path.toStdString(), {});
    // Paced: as many scores as fit the stretch at the class's pace (25 in a minute).
    const int scores =
        stretch.paced ? std::max(1, int(stretch.seconds * 1000 / kPaceMs)) : kScoresPerRound;
    // Paced, the machines log in one after the other over the first 2.4 s, and each writes its
    // scores half a pace apart from its login.
    const double start = stretch.paced ? kPaceMs * number / machines : 0;
    QElapsedTimer clock;
    clock.start();
    const auto waitUntil = [&](double due) {
        while (double(clock.elapsed()) < due) {
            QThread::msleep(
                static_cast<unsigned long>(std::max(1.0, due - double(clock.elapsed()))));
        }
    };
    waitUntil(start);
    // The sessions of every student logged in on this machine in the stretch: a row of an
    // earlier round goes with its own student's session.
    userdb::SessionTokens tokens;
    // A call made while the server is down (it is killed once in the ceiling) is made again,
    // as a student would try again a moment later.
    const auto again = [](const auto& call) {
        for (int tries = 0;; ++tries) {
            try {
                return call();
            } catch (const std::exception&) {
                if (tries >= 300) {
                    throw;
                }
                QThread::msleep(100);
            }
        }
    };
    for (int round = 0; clock.elapsed() < stretch.seconds * 1000; ++round) {
        again([&] { return server->listProfiles(); });
        const std::string first = "Machine" + std::to_string(number);
        const std::string last = (stretch.paced ? "Class" : "Round") + std::to_string(round);
        const std::string name = first + " " + last;
        const long long id =
            again([&] { return server->addProfile(first, last, "", 1 + number % 40); });
        // The login: the password check opens the student's session.
        tokens[userdb::folded(QString::fromStdString(name))] =
            again([&] { return server->logIn(id, "").value(); });
        // The main menu's pass at the login, with nothing to send yet.
        userdb::forwardScores(path, *server, tokens);
        // Another, timed: what a pass costs besides sending and marking.
        QElapsedTimer empty;
        empty.start();
        userdb::forwardScores(path, *server, tokens);
        std::fprintf(out, "%.4f 0 -1\n", msSince(empty));
        for (int i = 0; i < scores; ++i) {
            if (stretch.paced) {
                waitUntil(start + kPaceMs * (i + 0.5));
            } else if (clock.elapsed() >= stretch.seconds * 1000) {
                break;
            }
            {
                // The activity's row.
                data::Connection cn(
                    data::makeConnectionString(path.toStdString(), data::kTemplatePassword));
                cn.execute(
                    "INSERT INTO tblscores (tName, tActivity, tSubject, numberScore, nDate, "
                    "nTime) VALUES (?, ?, ?, ?, '2026-12-13', '10:00:00')",
                    {name, std::string("Activity ") + std::to_string(i % 20),
                     std::string("Subject ") + std::to_string(i % 50), static_cast<long long>(i)});
                cn.close();
            }
            QElapsedTimer one;
            one.start();
            double sent = 0;
            userdb::forwardScores(path, *server, tokens, [&] { sent = msSince(one); });
            std::fprintf(out, "%.4f %.4f %d\n", msSince(one), sent, i);
        }
        if (stretch.paced) {
            break;
        }
    }
    // What a pass left while the server was down goes with the next one, as at the next login.
    for (int tries = 0; tries < 300; ++tries) {
        const userdb::ForwardResult left = userdb::forwardScores(path, *server, tokens);
        if (!left.failed) {
            break;
        }
        QThread::msleep(100);
    }
    std::fflush(out);
}

struct Load {
    int scores = 0;
    double seconds = 0;
    std::vector<double> forwards;  // whole passes
    std::vector<double> sends;     // until the server committed
    std::vector<double> firsts;    // the first forward of a profile
    std::vector<double> empty;     // a pass with nothing to send
    std::vector<double> views;     // one read of the viewer
};

// Runs `machines` processes through `stretch` while this process reads the views.
// With `kill`, the server is killed halfway through (as a crash would) and started again.
Load runLoad(int machines, const QString& connection, const QString& folder, const Stretch& stretch,
             userdb::ClassroomServer& viewer, const std::string& key, const char* tag,
             test::PgServer* kill = nullptr) {
    std::vector<pid_t> children;
    std::vector<QString> outputs;
    for (int m = 0; m < machines; ++m) {
        outputs.push_back(folder + QStringLiteral("/times-%1-%2").arg(QLatin1String(tag)).arg(m));
        const pid_t child = ::fork();
        if (child == 0) {
            std::FILE* out = std::fopen(outputs.back().toLocal8Bit().constData(), "w");
            machine(m, machines, connection, folder + QLatin1Char('/') + QLatin1String(tag),
                    stretch, out);
            std::fclose(out);
            ::_exit(0);
        }
        children.push_back(child);
    }
    Load load;
    QElapsedTimer clock;
    clock.start();
    // The score viewer meanwhile: every view, then one node of each, until the machines are done.
    for (bool running = true; running;) {
        if (kill != nullptr && clock.elapsed() >= stretch.seconds * 500) {
            std::printf("  the server killed after %.1f s, started again after 2 s\n",
                        double(clock.elapsed()) / 1000);
            kill->stopImmediately();
            QThread::msleep(2000);
            kill->start();
            kill = nullptr;
        }
        QElapsedTimer one;
        one.start();
        try {
            viewer.students(key);
            viewer.names(key, 0);
            viewer.names(key, 1);
            viewer.scores(key, 1, "Activity 1", "Subject 1");
            load.views.push_back(msSince(one) / 4);
        } catch (const std::exception&) {
            QThread::msleep(100);  // the server is down: the viewer tries again
        }
        running = false;
        for (pid_t& child : children) {
            int status = 0;
            if (child != 0 && ::waitpid(child, &status, WNOHANG) == 0) {
                running = true;
            } else {
                child = 0;
            }
        }
    }
    load.seconds = double(clock.elapsed()) / 1000;
    for (const QString& output : outputs) {
        if (std::FILE* in = std::fopen(output.toLocal8Bit().constData(), "r")) {
            int i = 0;
            for (double whole, sent; std::fscanf(in, "%lf %lf %d", &whole, &sent, &i) == 3;) {
                if (i < 0) {
                    load.empty.push_back(whole);
                    continue;
                }
                if (i == 0) {
                    load.firsts.push_back(whole);
                }
                load.forwards.push_back(whole);
                load.sends.push_back(sent);
            }
            std::fclose(in);
        }
    }
    load.scores = int(load.forwards.size());
    std::vector<double> marks;
    for (size_t i = 0; i < load.forwards.size(); ++i) {
        marks.push_back(load.forwards[i] - load.sends[i]);
    }
    std::printf(
        "%d scores forwarded in %.1f s (%.0f/s); one forward median %.1f ms, p99 %.1f ms\n"
        "  until the server committed: median %.1f ms, p99 %.1f ms; marking in Users.dat: "
        "median %.1f ms, p99 %.1f ms\n  a viewer's read: median %.1f ms, p99 %.1f ms\n",
        load.scores, load.seconds, load.scores / load.seconds, percentile(load.forwards, 0.5),
        percentile(load.forwards, 0.99), percentile(load.sends, 0.5), percentile(load.sends, 0.99),
        percentile(marks, 0.5), percentile(marks, 0.99), percentile(load.views, 0.5),
        percentile(load.views, 0.99));
    std::printf(
        "  the first forward of a profile: median %.1f ms, p99 %.1f ms; a pass with nothing to "
        "send: median %.1f ms\n",
        percentile(load.firsts, 0.5), percentile(load.firsts, 0.99), percentile(load.empty, 0.5));
    return load;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    double seconds = bench::quick() ? 10 : 60;
    double saturated = bench::quick() ? 5 : 20;
    int machines = 40;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--saturated") == 0 && i + 1 < argc) {
            saturated = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--machines") == 0 && i + 1 < argc) {
            machines = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--quick") == 0) {
            seconds = 10;
            saturated = 5;
        }
    }
    modMain::overrideProgramDir(QStringLiteral(LRV_BENCH_PROGRAM_DIR));
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("paced"));
    QDir(folder.path()).mkpath(QStringLiteral("saturated"));
    std::printf("starting a server...\n");
    test::PgServer server(true);
    server.sql(QStringLiteral("CREATE DATABASE class"));
    server.sql(
        QStringLiteral("CREATE ROLE lorvanta_client NOLOGIN; CREATE ROLE machine LOGIN "
                       "PASSWORD 'pw' IN ROLE lorvanta_client"));
    userdb::createClassroomServer(server.superConnection(QStringLiteral("class")))->initialise("");
    const QString connection = server.tcpConnection(QStringLiteral("machine"), QStringLiteral("pw"),
                                                    QStringLiteral("class"));
    auto viewer = userdb::createClassroomServer(connection);
    const long long teacher = viewer->addProfile("Teacher", "Admin", "KEY", 1);
    userdb::createClassroomServer(server.superConnection(QStringLiteral("class")))
        ->initialise("Teacher Admin");
    const std::string key = viewer->logIn(teacher, "KEY").value();

    std::printf("a class: %d machines, one score every %.1f s each, for %.0f s...\n", machines,
                kPaceMs / 1000, seconds);
    const Load paced =
        runLoad(machines, connection, folder.path(), {seconds, true}, *viewer, key, "paced");
    bench::report("classroom.class.scores_per_second", paced.scores / paced.seconds, "1/s");
    bench::report("classroom.class.forward.p50", percentile(paced.forwards, 0.5), "ms");
    bench::report("classroom.class.forward.p99", percentile(paced.forwards, 0.99), "ms");
    bench::report("classroom.class.view.p99", percentile(paced.views, 0.99), "ms");

    std::printf("the ceiling: %d machines without pause for %.0f s, the server killed halfway...\n",
                machines, saturated);
    const Load full =
        runLoad(machines, connection, folder.path(), {saturated, false}, *viewer, key, "saturated",
                &server);
    bench::report("classroom.ceiling.scores_per_second", full.scores / full.seconds, "1/s");
    // Every row written went to the server once: none waits, none is there twice.
    const long long stored =
        std::stoll(server.sql(QStringLiteral("SELECT count(DISTINCT row_key) || '' FROM "
                                             "lorvanta.scores"),
                              QStringLiteral("class")));
    const long long rows =
        std::stoll(server.sql(QStringLiteral("SELECT count(*) || '' FROM lorvanta.scores"),
                              QStringLiteral("class")));
    std::printf("rows written %d, on the server %lld (%lld distinct)\n",
                paced.scores + full.scores, rows, stored);
    bench::report("classroom.rows_lost_or_doubled",
                  double(std::llabs(rows - (paced.scores + full.scores)) + (rows - stored)), "rows");
    bench::report("classroom.ceiling.forward.p99", percentile(full.forwards, 0.99), "ms");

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
             viewer->students(key);
             viewer->names(key, 0);
         }},
        {"activities",
         [&] {
             viewer->names(key, 0);
             viewer->names(key, 1);
         }},
        {"subjects",
         [&] {
             viewer->names(key, 1);
             viewer->students(key);
         }},
        {"click", [&] { viewer->scores(key, 0, "First7 Last7", "Activity 9"); }},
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
