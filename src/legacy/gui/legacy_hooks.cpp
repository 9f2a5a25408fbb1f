#include "legacy/gui/legacy_hooks.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <exception>

#include "app/edition.h"
#include "app/frm_splash.h"
#include "app/shared_state.h"
#include "data/captions.h"
#include "legacy/converter.h"
#include "legacy/jet_reader.h"
#include "platform/dialogs.h"
#include "platform/services.h"
#include "platform/toolkit/file_list.h"
#include "platform/toolkit/toolkit.h"

namespace lrv {
namespace {

constexpr int kCaptionConverting = 176;
constexpr int kCaptionConverted = 177;
constexpr int kCaptionNotConverted = 178;

// A damaged template must not turn a report into a crash.
QString caption(int n) {
    try {
        return Captions(n);
    } catch (const std::exception&) {
        return {};
    }
}

std::string localPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace

void convertLegacyFiles(const FileList& files, const QString& folder, data::DatabaseKind kind,
                        const QString& procedure) {
    for (int i = 0; i < files.ListCount(); ++i) {
        convertLegacyFile(folder + files.List(i), kind, procedure);
    }
}

bool convertLegacyFile(const QString& path, data::DatabaseKind kind, const QString& procedure) {
    if (!legacy::isJet4File(localPath(path))) {
        return true;
    }
    if (FrmSplash* splash = FrmSplash::peek(); splash != nullptr && splash->isVisible()) {
        FrmSplash::prependStatus(caption(kCaptionConverting) + QLatin1Char(' ') +
                                 QFileInfo(path).fileName());
        DoEvents();
    }
    try {
        legacy::convertJet4File(localPath(path), kind);
        return true;
    } catch (const std::exception& e) {
        Show_Error_Report(procedure,
                          caption(kCaptionNotConverted) + QLatin1Char(' ') + errorText(e));
        return false;
    }
}

int runConvertCommand(const QStringList& files) {
    // The edition's learner language picks the column of the caption table.
    ProgramCode = thisProgramCode();
    if (const auto edition = findEdition(ProgramCode)) {
        LearnerLanguage = QLatin1String(edition->learnerLanguage);
        LanguageCode = QLatin1String(edition->languageCode);
    }
    try {
        const std::vector<std::string> texts = data::readCaptionColumn(
            localPath(modMain::Get_Program_Dir() + QLatin1String(data::kTemplateFileName)),
            LearnerLanguage.toStdString());
        Captions.redim(static_cast<int>(texts.size()) + 1);
        for (size_t i = 0; i < texts.size(); ++i) {
            Captions.set(static_cast<int>(i) + 1, QString::fromStdString(texts[i]));
        }
    } catch (const std::exception&) {
        // Without the template the lines go out without their words.
    }

    int failures = 0;
    for (const QString& file : files) {
        const std::string path = localPath(file);
        QString line = file + QStringLiteral(": ");
        try {
            const auto kind = legacy::kindForFileName(path, LanguageCode.toStdString());
            if (!kind) {
                throw legacy::LegacyError("The name \"" + path +
                                          "\" is not one of a subject file, a file of virtual "
                                          "subjects or the user database.");
            }
            const std::string kept = legacy::convertJet4File(path, *kind);
            line += caption(kCaptionConverted) + QLatin1Char(' ') + QFile::decodeName(kept.c_str());
        } catch (const std::exception& e) {
            ++failures;
            line += caption(kCaptionNotConverted) + QLatin1Char(' ') + errorText(e);
        }
        std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
    }
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}

}  // namespace lrv
