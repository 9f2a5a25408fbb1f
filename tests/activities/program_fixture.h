#pragma once
// The activity programs' windows opened in-process on a study set that the main menu's own code
// writes: the phrases given, their sounds, their keys; the user database the score goes to.

#include <QLabel>
#include <QString>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "activity_programs/activity_window.h"
#include "support/app_fixture.h"

// As activities_fixture.h prints them (the same definition): texts, not their bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace lrv::test {

struct StudyPair {
    const char* phrase;
    const char* translation;
};

class ProgramFixture : public AppFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    QString usersPath() const;

    // A study set of `phrases` in `taught` for `learner` speakers, phrase n keyed as number
    // 100 + n of "s.ger", each with a sound of `soundSamples` samples at 8000 a second.
    void writeStudySet(const std::vector<StudyPair>& phrases, const QString& taught = "German",
                       const QString& learner = "English", int soundSamples = 80);

    // The window the program opens on that study set, its score clock set to 2026-12-12
    // 21:05:09.
    template <class Window>
    std::unique_ptr<Window> openWindow(
        const std::function<std::unique_ptr<Window>(activity::StudySetFile)>& make) {
        Window* made = nullptr;
        auto window = openStudySet([&](activity::StudySetFile set) {
            auto w = make(std::move(set));
            made = w.get();
            return std::unique_ptr<activity::ActivityWindow>(std::move(w));
        });
        window.release();
        return std::unique_ptr<Window>(made);
    }

    // The rows of a query as "a|b|c" lines of the fields named.
    std::vector<std::string> rows(const char* sql, const std::vector<const char*>& fields);

    static QString label(QWidget& w, const char* name);
    static QLabel* labelWidget(QWidget& w, const char* name);

private:
    std::unique_ptr<activity::ActivityWindow> openStudySet(const activity::ActivityFactory& make);
};

}  // namespace lrv::test
