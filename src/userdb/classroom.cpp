#include "userdb/classroom.h"

#include <QFile>
#include <QSettings>
#include <QTextStream>

#include "platform/dynamic_library.h"
#include "platform/services.h"
#include "userdb/user_database.h"

namespace lrv::userdb {

namespace {

QString systemSettingFile() {
    const QString chosen = qEnvironmentVariable("LORVANTA_CLASSROOM_CONF");
    return chosen.isEmpty() ? QStringLiteral("/etc/lorvanta/classroom.conf") : chosen;
}

// The value of "server = ..." in the system file; "#" starts a comment line.
QString serverLineOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return QString();
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0 && line.left(equals).trimmed() == QLatin1String("server")) {
            return line.mid(equals + 1).trimmed();
        }
    }
    return QString();
}

CreateClassroomServer loadFactory() {
    // Loaded once and kept for the life of the process: the servers it makes use its code.
    static DynamicLibrary module(
        {QFile::encodeName(modMain::Get_Program_Dir() + QStringLiteral("lib/liblrv-classroom.so"))
             .toStdString()},
        "classroom mode");
    if (!module.loaded()) {
        throw ServerError(ServerError::Kind::Other, module.error());
    }
    const auto factory =
        reinterpret_cast<CreateClassroomServer>(module.symbol(kCreateClassroomServerSymbol));
    if (factory == nullptr) {
        throw ServerError(ServerError::Kind::Other, module.error());
    }
    return factory;
}

QString textOf(const std::string& text) {
    return QString::fromStdString(text);
}

class ClassroomDatabase final : public UserDatabase {
public:
    explicit ClassroomDatabase(QString connection) : m_connection(std::move(connection)) {}

    QString where() const override {
        try {
            return textOf(const_cast<ClassroomDatabase*>(this)->server().describe());
        } catch (const ServerError&) {
            return m_connection;
        }
    }
    bool passwordsKnown() const override { return false; }

    std::vector<profiles::UserProfile> readUsers() override {
        std::vector<profiles::UserProfile> users;
        for (const ServerProfile& p : server().listProfiles()) {
            users.push_back({p.id, textOf(p.firstName), textOf(p.lastName), QString(),
                             p.face >= 1 && p.face <= 40 ? p.face : 1});
        }
        return users;
    }
    bool passwordMatches(long long id, const QString&, const QString& typed) override {
        return server().checkPassword(id, folded(typed));
    }
    long long addUser(const QString& first, const QString& last, const QString& password,
                      int icon) override {
        return server().addProfile(first.toStdString(), last.toStdString(),
                                   folded(first + QLatin1Char(' ') + last), folded(password), icon);
    }
    void updateUser(long long id, const QString& oldPassword, const QString& first,
                    const QString& last, const QString& password, int icon) override {
        if (!server().updateProfile(id, folded(oldPassword), first.toStdString(),
                                    last.toStdString(), folded(first + QLatin1Char(' ') + last),
                                    folded(password), icon)) {
            throw ServerError(ServerError::Kind::NotAllowed,
                              "The profile is no longer on the server, or its password changed.");
        }
    }

    tracking::ViewContent readView(tracking::ScoreView view) override {
        const std::string admin = folded(sessionPassword());
        ClassroomServer& s = server();
        tracking::ViewContent content;
        auto students = [&] {
            for (const ServerStudent& st : s.students(admin)) {
                content.students.push_back({textOf(st.name), st.face, st.id});
            }
        };
        auto names = [&](int what, std::vector<QString>& into) {
            for (const std::string& n : s.names(admin, what)) {
                into.push_back(textOf(n));
            }
        };
        switch (view) {
            case tracking::ScoreView::Students:
                students();
                names(0, content.names);
                break;
            case tracking::ScoreView::Activities:
                names(0, content.names);
                if (!content.names.empty()) {
                    names(1, content.secondNames);
                }
                break;
            case tracking::ScoreView::Subjects:
                names(1, content.names);
                if (!content.names.empty()) {
                    students();
                }
                break;
        }
        return content;
    }

    std::vector<tracking::ScoreLine> readScores(tracking::ScoreView view, const QString& parent,
                                                const QString& node) override {
        std::vector<tracking::ScoreLine> lines;
        for (const ServerScoreLine& l :
             server().scores(folded(sessionPassword()), static_cast<int>(view),
                             parent.toStdString(), node.toStdString())) {
            const QString number = l.numberScore ? textOf(*l.numberScore) : QString();
            lines.push_back(
                {textOf(l.first), tracking::scoreText(textOf(l.textScore), number, !l.numberScore),
                 tracking::dateText(textOf(l.date)), tracking::timeText(textOf(l.time))});
        }
        return lines;
    }

    QString clear() override {
        const std::string copy = server().clearAll(folded(sessionPassword()));
        return where() + QStringLiteral(": ") + textOf(copy);
    }

    std::optional<std::vector<review::StoredAnswer>> answersOf(const std::string& name) override {
        try {
            std::vector<review::StoredAnswer> answers;
            for (const ServerAnswerLine& a : server().studentAnswers(
                     folded(QString::fromStdString(name)), folded(sessionPassword()))) {
                answers.push_back({a.subjectFile, a.phrase, a.right, a.date, a.time});
            }
            return answers;
        } catch (const ServerError&) {
            return std::nullopt;  // this machine's own answers, until the server is back
        }
    }

private:
    ClassroomServer& server() {
        if (!m_server) {
            m_server = createClassroomServer(m_connection);
        }
        return *m_server;
    }

    QString m_connection;
    std::unique_ptr<ClassroomServer> m_server;
};

}  // namespace

QString classroomConnection() {
    const QSettings edition(modMain::Get_Program_Dir() + QStringLiteral("edition.ini"),
                            QSettings::IniFormat);
    const QString fromEdition =
        edition.value(QStringLiteral("ClassroomServer")).toString().trimmed();
    if (!fromEdition.isEmpty()) {
        return fromEdition;
    }
    return serverLineOf(systemSettingFile());
}

std::unique_ptr<ClassroomServer> createClassroomServer(const QString& connection) {
    return std::unique_ptr<ClassroomServer>(loadFactory()(connection.toUtf8().constData()));
}

std::unique_ptr<UserDatabase> makeClassroomDatabase(const QString& connection) {
    return std::make_unique<ClassroomDatabase>(connection);
}

std::string folded(const QString& text) {
    return text.toUpper().toStdString();
}

}  // namespace lrv::userdb
