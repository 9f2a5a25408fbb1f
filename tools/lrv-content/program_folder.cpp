/*
 * Builds one edition's content into a program folder in two phases: every database and file is
 * first written into a staging folder named after this process, then install renames each finished
 * file into its place in the output folder. StagingFolder removes its folder on every way out, and
 * removeAbandonedStaging clears the staging folders of builds that were killed. speak runs the
 * speech program once per phrase to record its sound, unless speech is turned off. The names of
 * the subjects folder, the virtual-subjects folder and the offline page come from captions 10, 11
 * and 95 in the learner language.
 */
#include "lrv-content/program_folder.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "data/schema.h"
#include "lrv-content/process.h"

namespace lrv::content {

namespace fs = std::filesystem;

namespace {

// Caption numbers whose texts name, in the learner language, the subjects folder, the
// virtual-subjects folder and the offline page file.
constexpr int kSubjectsFolderCaption = 10;
constexpr int kVirtualFolderCaption = 11;
constexpr int kOfflinePageCaption = 95;
constexpr const char* kActivitiesFolder = "Activities";
// A staging folder is named with this prefix and the process id, e.g. ".lrv-content-4711";
// removeAbandonedStaging reads the id back from the name.
constexpr const char* kStagingPrefix = ".lrv-content-";

// Removes the staging folder on every way out.
class StagingFolder {
public:
    // A folder of the same name left by a dead build with the same process id is removed first, so
    // each build starts empty.
    explicit StagingFolder(fs::path path) : m_path(std::move(path)) {
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~StagingFolder() {
        // A destructor must not throw, so removal errors are ignored.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

Bytes readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty bytes rather than throwing; callers must judge
    // the contents.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing before the check makes a failed final flush count as a write error too.
    out.close();
    if (!out) {
        throw std::runtime_error(path.string() + ": cannot be written");
    }
}

// A build that was killed leaves its staging folder behind; remove those whose process is
// gone, but never one of a build that still runs.
void removeAbandonedStaging(const fs::path& output) {
    for (const fs::directory_entry& entry : fs::directory_iterator(output)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kStagingPrefix, 0) != 0) {
            continue;
        }
        const std::string pidText = name.substr(std::string(kStagingPrefix).size());
        // The rest of the name must be all digits, so other entries that merely start with the
        // prefix are left alone.
        if (pidText.empty() || pidText.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const pid_t pid = static_cast<pid_t>(std::stol(pidText));
        // Signal 0 only asks whether the process exists; just ESRCH (no such process) removes the
        // folder, so EPERM, a live process of another user, keeps it.
        if (kill(pid, 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            fs::remove_all(entry.path(), ignored);
        }
    }
}

// Moves a finished file to its place; the rename replaces an older file in one step.
void install(const fs::path& built, const fs::path& target) {
    // The staging folder lies inside the output folder, so built file and target normally share
    // one file system, where a rename replaces an existing target at once.
    fs::create_directories(target.parent_path());
    fs::rename(built, target);
}

}  // namespace

Bytes speak(const std::string& speechProgram, const std::string& voice, const std::string& text,
            const std::string& scratchDir) {
    const fs::path wavPath = fs::path(scratchDir) / "phrase.wav";
    // Removing the old file first keeps a run that writes nothing from handing back the previous
    // phrase's sound.
    fs::remove(wavPath);
    // A text that starts with "-" would be taken for an option.
    const std::string spoken = !text.empty() && text.front() == '-' ? " " + text : text;
    int status = 0;
    try {
        // The arguments reach the program without a shell, so quotes and other signs in the phrase
        // need no escaping.
        status = runProgram({speechProgram, "-v", voice, "-w", wavPath.string(), spoken});
    } catch (const ProgramNotFound& error) {
        throw SpeechError(std::string(error.what()) +
                          "\nThe course content records every phrase with espeak-ng: install the "
                          "espeak-ng package (scripts/install-deps) and build again.");
    }
    // A nonzero status includes 128 plus the signal number when runProgram saw the program killed.
    if (status != 0) {
        throw SpeechError(speechProgram + " failed (status " + std::to_string(status) +
                          ") on the phrase \"" + text + "\" with voice " + voice);
    }
    // A missing or cut-off file is caught by the WAVE check below, not by the read.
    Bytes wav = readBytes(wavPath);
    if (!isCompleteWave(wav)) {
        throw SpeechError(speechProgram + " wrote no complete WAVE file for the phrase \"" + text +
                          "\"");
    }
    return wav;
}

BuildSummary buildProgramFolder(const BuildOptions& options) {
    const Edition* edition = findEdition(options.programCode);
    if (edition == nullptr) {
        throw ContentError("unknown program code \"" + options.programCode + "\"");
    }
    // All sources are read and checked before anything is written, so a content mistake throws
    // with the output folder untouched.
    const ContentSources content = loadContent(options.contentDir, *edition);

    BuildSummary summary;
    // captionFor throws on a missing or empty caption, still before any write.
    summary.subjectsFolder = captionFor(content, *edition, kSubjectsFolderCaption);
    summary.virtualFolder = captionFor(content, *edition, kVirtualFolderCaption);
    summary.offlinePage = captionFor(content, *edition, kOfflinePageCaption);

    const fs::path output(options.outputDir);
    fs::create_directories(output);
    // Runs before this build's own staging folder exists; a live build keeps its folder because
    // kill finds its process.
    removeAbandonedStaging(output);
    // Staging inside the output folder is what keeps the later renames on one file system.
    const StagingFolder staging(output / (kStagingPrefix + std::to_string(getpid())));
    const fs::path stagedSubjects = staging.path() / "subjects";
    const fs::path stagedVirtual = staging.path() / "virtual";
    const fs::path scratch = staging.path() / "scratch";
    fs::create_directories(stagedSubjects);
    fs::create_directories(stagedVirtual);
    fs::create_directories(scratch);

    // The custom template is written as a virtual-subject file with no subjects.
    makeTemplate((staging.path() / data::kTemplateFileName).string(), content.captions,
                 content.messages, content.tips, content.menu);
    makeVirtualSubjectFile((staging.path() / data::kCustomTemplateFileName).string(), {});

    for (const SubjectSource& subject : content.subjects) {
        // A copy, since the loaded content is const and only the staged file needs the sounds.
        std::vector<PhraseRow> phrases = subject.phrases;
        for (PhraseRow& phrase : phrases) {
            // A phrase without text is spoken as empty text; spokenText first replaces the table's
            // given words by their phoneme code, and without speech every phrase gets the same
            // tinyWav.
            phrase.sound =
                options.speech
                    ? speak(options.speechProgram, edition->voice,
                            spokenText(phrase.phrase.value_or(""), content.pronunciations),
                            scratch.string())
                    : tinyWav();
        }
        makeInstalledSubject((stagedSubjects / subject.fileName).string(), edition->programCode,
                             phrases);
        summary.phraseCount += static_cast<int>(phrases.size());
        ++summary.subjectCount;
        if (options.log != nullptr) {
            *options.log << "  " << subject.fileName << ": " << phrases.size() << " phrases\n";
        }
    }
    for (const VirtualFileSource& file : content.virtualFiles) {
        makeVirtualSubjectFile((stagedVirtual / file.fileName).string(), file.subjects);
        ++summary.virtualFileCount;
    }
    // The offline page is staged under a fixed name and gets its caption name only when installed.
    writeText(staging.path() / "offline", content.offlinePage);

    // Everything is complete: put it in place.
    install(staging.path() / data::kTemplateFileName, output / data::kTemplateFileName);
    install(staging.path() / data::kCustomTemplateFileName, output / data::kCustomTemplateFileName);
    fs::create_directories(output / summary.subjectsFolder);
    // Only files that the content makes are replaced; other subject files already in the folder
    // stay as they are.
    for (const SubjectSource& subject : content.subjects) {
        install(stagedSubjects / subject.fileName,
                output / summary.subjectsFolder / subject.fileName);
    }
    fs::create_directories(output / summary.virtualFolder);
    for (const VirtualFileSource& file : content.virtualFiles) {
        install(stagedVirtual / file.fileName, output / summary.virtualFolder / file.fileName);
    }
    install(staging.path() / "offline", output / summary.offlinePage);
    // The activities folder is only created when missing; its files are never touched.
    fs::create_directories(output / kActivitiesFolder);
    // The staging folder, with its scratch file and emptied subfolders, is removed when `staging`
    // goes out of scope.
    return summary;
}

}  // namespace lrv::content
