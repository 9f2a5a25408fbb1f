// Write it, an activity program of the course: started by the main menu with the name of a
// study-set file in the temporary folder.

#include "activity_programs/writing_window.h"

int main(int argc, char** argv) {
    using namespace lrv::activity;
    return activityMain(argc, argv, [](StudySetFile set) -> std::unique_ptr<ActivityWindow> {
        return std::make_unique<WritingWindow>(std::move(set));
    });
}
