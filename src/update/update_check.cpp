/*
 * Checks at start whether the product's site has a notice for this build. It builds the address of
 * a text file named after the version, downloads it to a temporary copy, reads and deletes that
 * copy, and shows the message on its last line. The returned bool comes from that line's first
 * field and tells the caller whether to close the program. Every failure on the way returns false.
 */
#include "update/update_check.h"

#include <QFile>
#include <QStringList>
#include <QUrl>
#include <algorithm>

#include "app/build_info.h"
#include "app/shared_state.h"
#include "platform/services.h"
#include "platform/system_port.h"
#include "platform/toolkit/toolkit.h"

namespace lrv {

namespace update {

QString versionFileAddress(const QString& site, int major, int minor, int revision) {
    QString base = site;
    // Trailing slashes are removed so that "site/" and "site" both give one slash before
    // "updates/Ver_<major>_<minor>_<revision>.txt".
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return base + QStringLiteral("/updates/Ver_%1_%2_%3.txt").arg(major).arg(minor).arg(revision);
}

QString localCopyPath(const QDateTime& now) {
    return modMain::Get_Temp_Path() + QLatin1Char('~') +
           now.toString(QStringLiteral("MMddyyyyHHmmss")) + QStringLiteral(".tmp");
}

QString lastLine(const QString& text) {
    QString body = text;
    // One final line break, CRLF, LF or CR, is dropped so that a file ending in a newline still
    // gives its last text line. Example: "a\r\nb\r\n" gives "b", while text ending in two line
    // breaks gives an empty line.
    if (body.endsWith(QLatin1String("\r\n"))) {
        body.chop(2);
    } else if (body.endsWith(QLatin1Char('\n')) || body.endsWith(QLatin1Char('\r'))) {
        body.chop(1);
    }
    const qsizetype cut =
        std::max(body.lastIndexOf(QLatin1Char('\n')), body.lastIndexOf(QLatin1Char('\r')));
    return cut < 0 ? body : body.mid(cut + 1);
}

namespace {

// The text of the downloaded copy, which is deleted whether it could be read or not.
bool readAndDelete(const QString& path, QString& text) {
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    if (opened) {
        text = QString::fromUtf8(file.readAll());
        file.close();
    }
    // The copy is removed in every case, even when it could not be opened.
    const bool ok = opened && file.error() == QFileDevice::NoError;
    QFile::remove(path);
    // A leading byte order mark is dropped so that the first field can still compare equal to
    // "YES".
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    return ok;
}

bool isWebAddress(const QUrl& url) {
    return url.isValid() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

}  // namespace
}  // namespace update

bool Check_For_Update() {
    try {
        const QString site = Captions(94);
        const QString address = update::versionFileAddress(
            site, build::kVersionMajor, build::kVersionMinor, build::kVersionRevision);
        const QString local = update::localCopyPath(QDateTime::currentDateTime());
        if (!modMain::Download_File(address, local)) {
            return false;
        }
        QString text;
        if (!update::readAndDelete(local, text)) {
            return false;
        }
        // Example: the last line "yes, New version out" gives closeProgram true, compared trimmed
        // and case-insensitive, and the message "New version out". Only the first two fields are
        // used, so text after a second comma is not shown.
        const QStringList fields = update::lastLine(text).split(QLatin1Char(','));
        if (fields.size() < 2) {
            return false;
        }
        const bool closeProgram = fields[0].trimmed().toUpper() == QLatin1String("YES");
        const QString message = fields[1].trimmed();

        const QString title = Captions(98);
        // The page is the site text with caption 67 appended, without the slash trimming used for
        // the version file.
        const QString page = site + Captions(67);
        if (MsgBox(message + vbCrLf + vbCrLf + Captions(18), MsgButtons::YesNo, MsgIcon::None,
                   title) == MsgAnswer::Yes) {
            // Only a web page is opened, whatever the caption holds.
            const QUrl url(page);
            if (update::isWebAddress(url)) {
                sys().openUrl(url);
            }
        } else {
            // When the user answers No, the page address is shown instead so it can be opened by
            // hand.
            MsgBox(Captions(68) + QLatin1Char(' ') + page, MsgButtons::OK, MsgIcon::None, title);
        }
        // The close flag is returned whichever answer the user gave.
        return closeProgram;
    } catch (const std::exception&) {
        // Missing captions and the like: the check never stops the start.
        return false;
    }
}

}  // namespace lrv
