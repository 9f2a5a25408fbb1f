#pragma once
// The launch of an activity: the selected subject's phrases become the study set, written with
// their sounds to the temporary folder, and the activity program is started on it.

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "data/connection.h"

namespace lrv {

class FrmMain;
class FurtherChoices;
class SoundFileWriter;

class ActivityLauncher {
public:
    explicit ActivityLauncher(FrmMain& window);
    ~ActivityLauncher();

    // The whole click of an activity button: `program` is the file name FileAct lists.
    void launch(const QString& program);

    // True when the selected virtual subject (or random phrases set) has a usable phrase;
    // reports missing source subjects.
    bool Check_Virtual_Subject();
    // Fills StudySet from subject node n (or the selected node's phrase children for a virtual
    // subject) and writes the sound files; returns the number of slots filled. A failure to
    // write leaves no file behind and returns 0.
    short Get_Phraes_to_Study(int nodeIndex);

    // At most ten of `count` items, drawn without repeats and kept in their order.
    std::vector<int> drawStudyItems(int count);
    // Further translations for slots 1 to `count` of StudySet, so that an activity can offer four
    // choices for each (FurtherChoices): first from the subjects of the set, then from the other
    // installed subjects, each drawn at random; none when the set has enough of its own.
    QStringList furtherChoices(int count);

    // Uniform numbers in [0, 1); tests set their own source.
    void setRandomSource(std::function<double()> random) { m_random = std::move(random); }

    static constexpr int kMaxStudyItems = 10;

private:
    // The subject files a launch reads are opened and checked once each, and stay open until
    // the outermost of launch, Check_Virtual_Subject and Get_Phraes_to_Study returns.
    struct SubjectFile {
        std::optional<std::string> check;  // the subject check's result, once asked
        std::optional<data::Connection> connection;
        bool reading = false;  // its page cache made small for reading sounds
    };
    class FilesHeld;

    double rnd();
    bool writeFailed() const { return m_writeFailed; }
    bool subjectUsable(const QString& file);
    std::string subjectCheck(const QString& file);
    data::Connection& subjectConnection(const QString& file);
    SoundFileWriter& soundWriter();
    // Fills the slots from node `nodeIndex` (or the selected virtual subject), counting them in
    // `filled`, and gives the sounds to soundWriter().
    void fillStudySet(int nodeIndex, bool isVirtual, int& filled);
    // Offers the translations of the phrases of `files` that are not in the set (`inSet`: file
    // and number), in random order, until `choices` has enough.
    void offerTranslations(const std::vector<QString>& files,
                           const std::set<std::pair<QString, long long>>& inSet,
                           FurtherChoices& choices);

    FrmMain& m_window;
    std::function<double()> m_random;
    std::mt19937 m_generator;
    bool m_writeFailed = false;
    std::map<QString, SubjectFile> m_subjectFiles;
    int m_filesHeld = 0;
    std::unique_ptr<SoundFileWriter> m_soundWriter;  // made at the first study set
};

}  // namespace lrv
