/*
 * Creates a program folder holding a template database of captionCount numbered captions,
 * custom.tpl and three subfolders, then makes it the program folder and returns it with a trailing
 * slash.
 */
#include "support/program_folder.h"

#include <QDir>

#include "lrv-content/content_builder.h"
#include "platform/services.h"

namespace lrv::test {

QString makeProgramFolder(const QString& folder, const ProgramFolderOptions& options) {
    QString dir = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    QDir().mkpath(dir);
    // These are defaults for six captions; options.captions replaces them by number or adds
    // others.
    std::map<int, QString> texts = {{10, kInstalledFolder},
                                    {11, kVirtualFolder},
                                    {25, QStringLiteral("Learn")},
                                    {53, QStringLiteral("Loading...")},
                                    {95, QStringLiteral("offline.htm")},
                                    {149, QStringLiteral("Something went wrong.")}};
    for (const auto& [n, text] : options.captions) {
        texts[n] = text;
    }
    if (options.withTemplate) {
        std::vector<content::CaptionRow> rows;
        // Captions above captionCount are dropped; caption 7 with no text becomes the row "Caption
        // 7", "ES Caption 7".
        for (int n = 1; n <= options.captionCount; ++n) {
            const auto found = texts.find(n);
            const QString text =
                found != texts.end() ? found->second : QStringLiteral("Caption %1").arg(n);
            rows.push_back({text.toStdString(), (QStringLiteral("ES ") + text).toStdString()});
        }
        content::makeTemplate((dir + QStringLiteral("Lorvanta.tpl")).toStdString(), rows, {}, {},
                              {});
        content::makeVirtualSubjectFile((dir + QStringLiteral("custom.tpl")).toStdString(), {});
    }
    // The subfolders are made even when withTemplate is false.
    QDir().mkpath(dir + kInstalledFolder);
    QDir().mkpath(dir + kVirtualFolder);
    QDir().mkpath(dir + QStringLiteral("Activities"));
    modMain::overrideProgramDir(dir);
    return dir;
}

}  // namespace lrv::test
