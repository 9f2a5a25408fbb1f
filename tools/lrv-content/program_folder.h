#pragma once

// Builds the course content of one edition into a program folder.

#include <ostream>
#include <string>

#include "lrv-content/content_builder.h"
#include "lrv-content/content_sources.h"

namespace lrv::content {

struct BuildOptions {
    std::string programCode;  // one of the eight editions
    std::string contentDir;   // the text sources
    std::string outputDir;    // the program folder; created when missing
    std::string speechProgram = "espeak-ng";
    // Without speech every phrase gets the same short silence: for checks of the databases
    // that need no voice and should not wait for one.
    bool speech = true;
    std::ostream* log = nullptr;  // progress lines, when given
};

struct BuildSummary {
    std::string subjectsFolder;  // caption 10
    std::string virtualFolder;   // caption 11
    std::string offlinePage;     // caption 95
    int subjectCount = 0;
    int phraseCount = 0;
    int virtualFileCount = 0;
};

// Thrown when the speech program is missing or fails; the text says what to install.
class SpeechError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Speaks `text` with the voice and returns the complete WAVE file that the speech program
// wrote. `scratchDir` is a folder for the temporary file. Throws SpeechError.
Bytes speak(const std::string& speechProgram, const std::string& voice, const std::string& text,
            const std::string& scratchDir);

// Builds everything in a staging folder inside the output folder first; only when all of it
// is complete does each file move to its place with a rename, so a failed build (a mistake
// in the sources, no speech program) leaves the earlier files as they were and no half-built
// database anywhere. Files of the output folder that the content does not make (user data,
// the program, activities) are never touched.
// Throws ContentError, SpeechError, lrv::data::DbError or std::filesystem::filesystem_error.
BuildSummary buildProgramFolder(const BuildOptions& options);

}  // namespace lrv::content
