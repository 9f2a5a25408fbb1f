#include "profiles/user_store.h"

#include <fcntl.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/shared_state.h"
#include "data/answers.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/db_error.h"
#include "data/recordset.h"
#include "data/schema.h"
#include "platform/services.h"

namespace lrv::profiles {

namespace {

std::string connectionStringOf(const QString& path) {
    return data::makeConnectionString(path.toStdString(), data::kTemplatePassword);
}

QString textOf(const data::Field& field) {
    return QString::fromStdString(field.text());
}

// The face of a stored profile. A value that is not a whole number 1 to 40 (text or a fraction
// written by another program, null, out of range) shows face 1: one bad value must not make the
// whole user database unreadable.
int faceOf(const data::Field& field) {
    try {
        const double value = field.real();
        if (value >= 1 && value <= 40 && value == static_cast<double>(static_cast<int>(value))) {
            return static_cast<int>(value);
        }
    } catch (const data::DbError&) {
    }
    return 1;
}

void writeProfile(data::Recordset& rs, const QString& firstName, const QString& lastName,
                  int icon) {
    rs.setText("tFirstname", firstName.toStdString());
    rs.setText("tLastname", lastName.toStdString());
    rs.setNumber("nIcon", icon);
}

// The name tblscores and tblAnswers keep: first name, one blank, last name.
std::string fullName(const std::string& firstName, const std::string& lastName) {
    return firstName + " " + lastName;
}

}  // namespace

QString userDatabasePath() {
    return AppDataDir + QLatin1String(data::kUserDatabaseFileName);
}

void createUserDatabase(const QString& path) {
    const QString source = modMain::Get_Program_Dir() + QLatin1String(data::kTemplateFileName);
    if (!QFileInfo(source).isFile()) {
        throw std::runtime_error(
            QStringLiteral("The file \"%1\" was not found.").arg(source).toStdString());
    }
    const QString partial = path + QStringLiteral(".partial");
    QFile::remove(partial);
    // The system's own error keeps its cause (a full disk above all), which a copy that only
    // reports "failure to write" would hide.
    std::error_code error;
    std::filesystem::copy_file(QFile::encodeName(source).toStdString(),
                               QFile::encodeName(partial).toStdString(), error);
    if (error) {
        QFile::remove(partial);
        throw std::system_error(
            error,
            QStringLiteral("\"%1\" could not be copied to \"%2\"").arg(source, path).toStdString());
    }
    // The template may be read-only where it is installed; the user database must not be.
    QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        throw std::runtime_error(
            QStringLiteral("\"%1\" could not be written.").arg(path).toStdString());
    }
}

std::vector<UserProfile> readUsers(const QString& path) {
    data::Connection cn(connectionStringOf(path));
    data::Recordset rs(cn, "Select * from tblUsers");
    std::vector<UserProfile> users;
    while (!rs.eof()) {
        UserProfile u;
        u.id = rs.field("pkStudentID").number();
        u.firstName = textOf(rs.field("tFirstname"));
        u.lastName = textOf(rs.field("tLastname"));
        u.password = textOf(rs.field("tPassword"));
        u.icon = faceOf(rs.field("nIcon"));
        users.push_back(u);
        rs.moveNext();
    }
    rs.close();
    cn.close();
    return users;
}

long long addUser(const QString& path, const QString& firstName, const QString& lastName,
                  const QString& password, int icon) {
    data::Connection cn(connectionStringOf(path));
    data::Recordset rs(cn, "Select * from tblUsers");
    rs.addNew();
    writeProfile(rs, firstName, lastName, icon);
    if (!password.isEmpty()) {
        rs.setText("tPassword", password.toStdString());
    }
    rs.update();
    const long long id = rs.field("pkStudentID").number();
    rs.close();
    cn.close();
    return id;
}

void updateUser(const QString& path, long long id, const QString& firstName,
                const QString& lastName, const QString& password, int icon) {
    data::Connection cn(connectionStringOf(path));
    data::Transaction transaction(cn);
    data::Recordset rs(cn, "Select * from tblUsers where pkStudentID = " + std::to_string(id));
    if (rs.eof()) {
        throw data::DbError(data::errc::kError, "The profile is no longer in the user database.");
    }
    const std::string oldName =
        fullName(rs.field("tFirstname").text(), rs.field("tLastname").text());
    writeProfile(rs, firstName, lastName, icon);
    rs.setText("tPassword", password.toStdString());
    rs.update();
    rs.close();
    const std::string newName = fullName(firstName.toStdString(), lastName.toStdString());
    // The scores and answers are kept under the full name: they follow the profile, unless
    // another profile still bears the old name (they could be that one's).
    if (newName != oldName) {
        data::Recordset namesakes(cn,
                                  "SELECT pkStudentID FROM tblUsers WHERE pkStudentID <> ? AND "
                                  "tFirstname || ' ' || tLastname = ?",
                                  {id, oldName});
        if (namesakes.eof()) {
            data::renameStudentRows(cn, oldName, newName);
        }
    }
    transaction.commit();
    cn.close();
}

bool isUnusableDatabase(int errorCode) {
    switch (errorCode) {
        case data::errc::kError:
        case data::errc::kCorrupt:
        case data::errc::kAuth:
        case data::errc::kNotADb:
        case data::errc::kMismatch:
        case data::errc::kRange:
            return true;
        default:
            return false;
    }
}

bool readPermissionDenied(const QString& path) {
    // Asked without opening the file: closing a descriptor of our own would drop the engine's
    // locks on it. The effective user counts, as for any open.
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), R_OK, AT_EACCESS) != 0 &&
           errno == EACCES;
}

QString keepAside(const QString& path) {
    const QFileInfo info(path);
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    const QString base = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
                         QStringLiteral(".unreadable-") + stamp;
    QString target = base + QStringLiteral(".dat");
    for (int n = 2; QFileInfo::exists(target); ++n) {
        target = base + QStringLiteral("-%1.dat").arg(n);
    }
    return QFile::rename(path, target) ? target : QString();
}

bool passwordMatches(const QString& stored, const QString& typed) {
    return stored.toUpper() == typed.toUpper();
}

bool sameName(const QString& a, const QString& b) {
    return a.toUpper() == b.toUpper();
}

}  // namespace lrv::profiles
