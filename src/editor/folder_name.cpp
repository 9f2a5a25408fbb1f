/*
 * Checks and invents folder names, which are also file names. checkFolderName tests blank, then
 * unusable characters, then byte length, and reports the first problem it finds. newFolderName
 * counts names sharing a base to pick a starting number, then steps up until neither the node
 * texts nor the taken callback hold the name.
 */
#include "editor/folder_name.h"

#include <unistd.h>

namespace lrv::editor {

namespace {

// C0 controls below 0x20, plus DEL and the C1 range up to 0x9F.
bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

FolderNameProblem checkFolderName(const QString& name, const QString& extension, long maxBytes) {
    if (name.trimmed().isEmpty()) {
        return FolderNameProblem::Blank;
    }
    // A leading "." hides the file (and "." and ".." are no names at all).
    if (name.startsWith(QLatin1Char('.')) || !QStringView(name).isValidUtf16()) {
        return FolderNameProblem::Unusable;
    }
    for (char32_t c : name.toUcs4()) {
        if (c == U'/' || isControl(c)) {
            return FolderNameProblem::Unusable;
        }
    }
    // Measured in UTF-8 bytes together with the extension: a 252-byte name with a 4-byte extension
    // is 256 and fails a limit of 255.
    if ((name + extension).toUtf8().size() > maxBytes) {
        return FolderNameProblem::TooLong;
    }
    return FolderNameProblem::None;
}

long maxFileNameBytes(const QString& folder) {
    const long limit = ::pathconf(folder.toLocal8Bit().constData(), _PC_NAME_MAX);
    // pathconf returns -1 when there is no limit or the call fails; 255 is used then.
    return limit > 0 ? limit : 255;
}

QString newFolderName(const QString& base, const QStringList& nodeTexts,
                      const std::function<bool(const QString&)>& taken) {
    qsizetype k = 0;
    for (const QString& text : nodeTexts) {
        if (text.startsWith(base, Qt::CaseSensitive)) {
            ++k;
        }
    }
    if (k == 0 && !taken(base)) {
        return base;
    }
    // With nodes "Folder" and "Folder 2" (k = 2) the first try is "Folder 3"; the loop ends only
    // at a free name.
    for (qsizetype n = k + 1;; ++n) {
        const QString name = base + QLatin1Char(' ') + QString::number(n);
        if (!nodeTexts.contains(name, Qt::CaseSensitive) && !taken(name)) {
            return name;
        }
    }
}

}  // namespace lrv::editor
