// lrv-content: builds the course content of one edition into a program folder.
//   lrv-content <program code> <content folder> <program folder> [--speech <program>]
//               [--no-speech]

#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "lrv-content/program_folder.h"

namespace {

// Prints the usage line on standard error and returns 2, which keeps wrong arguments apart from a
// failed build (status 1).
int usage() {
    std::cerr << "usage: lrv-content <program code> <content folder> <program folder> "
                 "[--speech <espeak-ng program>] [--no-speech]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    lrv::content::BuildOptions options;
    int positional = 0;
    // Options may stand anywhere among the three positional arguments; a "--speech" that is the
    // last argument has no value, so it falls through and is taken as a positional argument, or as
    // one too many.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--speech" && i + 1 < argc) {
            options.speechProgram = argv[++i];
        } else if (arg == "--no-speech") {
            options.speech = false;
        } else if (positional == 0) {
            options.programCode = arg;
            ++positional;
        } else if (positional == 1) {
            options.contentDir = arg;
            ++positional;
        } else if (positional == 2) {
            options.outputDir = arg;
            ++positional;
        } else {
            // A fourth positional argument is a usage error.
            return usage();
        }
    }
    // Fewer than three positional arguments is a usage error too.
    if (positional != 3) {
        return usage();
    }
    // The build's progress lines go to standard output, between the opening line and the summary.
    options.log = &std::cout;
    try {
        std::cout << "lrv-content: building " << options.programCode << " into "
                  << options.outputDir << "\n";
        const lrv::content::BuildSummary summary = lrv::content::buildProgramFolder(options);
        std::cout << "lrv-content: " << summary.subjectCount << " subjects with "
                  << summary.phraseCount << " phrases in \"" << summary.subjectsFolder << "\", "
                  << summary.virtualFileCount << " virtual-subjects file(s) in \""
                  << summary.virtualFolder << "\", offline page \"" << summary.offlinePage
                  << "\"\n";
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "lrv-content: error: " << error.what() << "\n";
        return 1;
    }
}
