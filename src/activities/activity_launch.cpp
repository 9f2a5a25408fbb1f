/*
 * Turns the node selected in the subject tree into a study set and starts an activity program on
 * it. launch resolves the selection to a subject and checks it, either through
 * Check_Virtual_Subject or through subjectCheck. Get_Phraes_to_Study then fills StudySet slots
 * through fillStudySet and drawStudyItems, while a SoundFileWriter writes each slot's sound.
 * furtherChoices adds spare translations before the study file is written and the program is
 * started. Each subject file is opened and checked once, in m_subjectFiles, and kept while any
 * FilesHeld guard lives. Read failures are held back until every sound write has finished, so that
 * cleanup can remove every file.
 */
#include "activities/activity_launch.h"

#include <QFile>
#include <QPointer>
#include <algorithm>
#include <exception>
#include <stdexcept>

#include "activities/further_choices.h"
#include "activities/sound_file_writer.h"
#include "activities/study_set.h"
#include "app/frm_main.h"
#include "app/shared_state.h"
#include "catalogue/node_tag.h"
#include "catalogue/review_phrases.h"
#include "catalogue/subject_tree.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/gui/subject_report.h"
#include "data/recordset.h"
#include "data/row_reader.h"
#include "data/subject_check.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "platform/services.h"
#include "platform/system_port.h"
#include "platform/toolkit/toolkit.h"

namespace lrv {

namespace {

// A failure to write a study file: reported once, and the launch goes no further.
struct WriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The current row's text in `column`, converted from the recordset's std::string to a QString.
QString text(const data::Recordset& rs, const char* column) {
    return QString::fromStdString(rs.field(column).text());
}

// Fills slot `slot` from the current row and gives its sound file to `writer`.
void fillSlot(int slot, const QString& file, const data::Recordset& row, SoundFileWriter& writer) {
    // StudySet grows to kMaxStudyItems + 1 = 11 entries, so that slots 1 to 10 can be indexed
    // directly. It never shrinks here.
    if (StudySet.size() <= static_cast<size_t>(ActivityLauncher::kMaxStudyItems)) {
        StudySet.resize(ActivityLauncher::kMaxStudyItems + 1);
    }
    StudyItem& item = StudySet[static_cast<size_t>(slot)];
    item.position = slot;
    item.subjectFile = file;
    item.phraseNo = static_cast<int>(row.field("pkPhraseNo").number());
    item.phrase = text(row, "tPhrase");
    item.translation = text(row, "tTranslation");
    item.translation2 = text(row, "tTranslation2");
    // The sound path depends only on the slot number, so each slot overwrites its own file, and
    // removeSoundFiles can find the files by number.
    item.soundFile = modMain::studySoundFilePath(slot);
    // A phrase without a recording gets an empty sound file, so every named file exists.
    writer.write(item.soundFile, row.field("bsound").bytes());
}

// Waits for the sound files given to `writer`; throws WriteError for the first that failed.
void finishWriting(SoundFileWriter& writer) {
    // The writer reports only its first failure. If that failure means the disk has no room, the
    // disk-full caption goes on a line before the reason.
    if (const std::optional<SoundFileWriter::Failure> failure = writer.finish()) {
        QString reason = failure->reason;
        if (noRoomFor(failure->path, failure->error)) {
            reason = Captions(kDiskFullCaption) + vbCrLf + reason;
        }
        throw WriteError(reason.toStdString());
    }
}

// Uses the view's explicit length, so the text needs no terminating null.
QString utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Caption 203, or its English text in a template older than it.
QString noPhrasesText() {
    try {
        return Captions(203);
    } catch (const CaptionRangeError&) {
        return QStringLiteral("There are no phrases to study");
    }
}

// Removes the sound files of slots 1 to `upTo`; an `upTo` of 0 or less removes nothing.
void removeSoundFiles(int upTo) {
    for (int n = 1; n <= upTo; ++n) {
        QFile::remove(modMain::studySoundFilePath(n));
    }
}

}  // namespace

// A nesting counter. launch, Check_Virtual_Subject and Get_Phraes_to_Study each hold one, and only
// the destructor that brings the count back to 0 clears the cached checks and connections. A
// subject opened during the check is therefore reused when phrases are read in the same launch.
// Copying is disabled because each copy would decrement the count once more.
class ActivityLauncher::FilesHeld {
public:
    explicit FilesHeld(ActivityLauncher& launcher) : m_launcher(launcher) {
        ++m_launcher.m_filesHeld;
    }
    ~FilesHeld() {
        if (--m_launcher.m_filesHeld == 0) {
            m_launcher.m_subjectFiles.clear();
        }
    }
    FilesHeld(const FilesHeld&) = delete;
    FilesHeld& operator=(const FilesHeld&) = delete;

private:
    ActivityLauncher& m_launcher;
};

// The generator is seeded from random_device, so the draws differ between runs unless
// setRandomSource is used.
ActivityLauncher::ActivityLauncher(FrmMain& window)
    : m_window(window), m_generator(std::random_device{}()) {}

ActivityLauncher::~ActivityLauncher() = default;

// The writer is created on first use and kept for later launches.
SoundFileWriter& ActivityLauncher::soundWriter() {
    if (!m_soundWriter) {
        m_soundWriter = std::make_unique<SoundFileWriter>();
    }
    return *m_soundWriter;
}

// operator[] creates an empty entry on the first request. The check runs once per held period, and
// its result is cached even when it is a failure. The connection the check opened is kept, unless
// the entry already has one, so that later reads need not reopen the file.
std::string ActivityLauncher::subjectCheck(const QString& file) {
    SubjectFile& entry = m_subjectFiles[file];
    if (!entry.check) {
        data::CheckedSubject checked = data::Open_Checked_Subject(
            InstalledSubjectsDir.toStdString(), file.toStdString(), ProgramCode.toStdString());
        entry.check = checked.result;
        if (!entry.connection) {
            entry.connection = std::move(checked.connection);
        }
    }
    return *entry.check;
}

// The file's existence is tested first; because of short-circuiting, a missing file is never
// checked, and its check is never cached.
bool ActivityLauncher::subjectUsable(const QString& file) {
    return modMain::File_Exists(InstalledSubjectsDir + file) &&
           subjectCheck(file) == data::kSubjectValid;
}

// Throws DbError when the file cannot be opened.
data::Connection& ActivityLauncher::subjectConnection(const QString& file) {
    SubjectFile& entry = m_subjectFiles[file];
    if (!entry.connection) {
        entry.connection.emplace(
            data::Subject_Connection_String((InstalledSubjectsDir + file).toStdString()));
    }
    if (!entry.reading) {
        // Each sound is read once: a few cached pages do, and the engine does not take (nor the
        // system clear) a fresh page of memory for every page of every sound.
        entry.connection->execute("PRAGMA cache_size = 16");
        entry.reading = true;
    }
    return *entry.connection;
}

// A source installed by setRandomSource takes precedence over the generator.
double ActivityLauncher::rnd() {
    if (m_random) {
        return m_random();
    }
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_generator);
}

// Always returns exactly min(count, 10) indexes. Once `remaining` equals `needed`, rnd() *
// remaining < needed holds for every number below 1. With count 12, the first item is taken when
// rnd() < 10/12. With count 3, all three are taken. A count of 0 or less gives an empty list.
std::vector<int> ActivityLauncher::drawStudyItems(int count) {
    std::vector<int> chosen;
    int needed = std::min(count, kMaxStudyItems);
    // Selection sampling: each item is taken with the chance needed / remaining, which draws
    // without repeats and keeps the items in their order.
    for (int i = 0; i < count && needed > 0; ++i) {
        const int remaining = count - i;
        if (rnd() * remaining < needed) {
            chosen.push_back(i);
            --needed;
        }
    }
    return chosen;
}

QStringList ActivityLauncher::furtherChoices(int count) {
    std::vector<FurtherChoices::Phrase> set;
    std::set<std::pair<QString, long long>> inSet;
    std::vector<QString> own;
    // Slots are read from 1 to `count`, and never past StudySet's end. inSet keys each phrase by
    // file and number so it is never offered as its own spare. `own` lists each file once, in
    // order of first use.
    for (int slot = 1; slot <= count && slot < int(StudySet.size()); ++slot) {
        const StudyItem& item = StudySet[size_t(slot)];
        set.push_back({item.phrase, item.translation, item.translation2});
        inSet.insert({item.subjectFile, item.phraseNo});
        if (std::find(own.begin(), own.end(), item.subjectFile) == own.end()) {
            own.push_back(item.subjectFile);
        }
    }
    FurtherChoices choices(set);
    // The set's own subjects are tried first.
    if (!choices.enough()) {
        offerTranslations(own, inSet, choices);
    }
    if (!choices.enough()) {
        TreeView& tree = *m_window.TreeFolders;
        SubjectTree& subjects = m_window.subjects();
        std::vector<QString> others;
        // Candidates are the installed-subject children tagged as subjects, whose tag item 1 is
        // the file, and which are not among the set's own files.
        for (int child : tree.children(TreeNode::InstalledSubjects)) {
            const QString file = subjects.tagItem(1, child);
            if (subjects.tagItem(0, child) == kKindSubject &&
                std::find(own.begin(), own.end(), file) == own.end()) {
                others.push_back(file);
            }
        }
        // Fisher–Yates shuffle: for i from the size down to 2, position i - 1 swaps with index
        // floor(rnd() * i). For i = 4 and rnd() = 0.6, that is index 2. min keeps the index in
        // range if a test source returns 1.
        for (size_t i = others.size(); i > 1; --i) {
            std::swap(others[i - 1], others[std::min(size_t(rnd() * double(i)), i - 1)]);
        }
        // Other subjects are offered one at a time, stopping as soon as `choices` has enough.
        for (const QString& file : others) {
            if (choices.enough()) {
                break;
            }
            offerTranslations({file}, inSet, choices);
        }
    }
    return choices.taken();
}

void ActivityLauncher::offerTranslations(const std::vector<QString>& files,
                                         const std::set<std::pair<QString, long long>>& inSet,
                                         FurtherChoices& choices) {
    struct Candidate {
        QString phrase;
        QString translation;
    };
    std::vector<Candidate> candidates;
    // Candidates from every file are gathered first and shuffled together, so phrases from the
    // first file are not favoured. Only tPhrase and tTranslation are read. A phrase is skipped
    // when its file and number are in `inSet`.
    for (const QString& file : files) {
        try {
            if (!subjectUsable(file)) {
                continue;
            }
            data::RowReader rows(subjectConnection(file),
                                 "SELECT pkPhraseNo, tPhrase, tTranslation FROM tblPhrases");
            while (rows.next()) {
                if (inSet.count({file, rows.number(0)}) == 0) {
                    candidates.push_back({utf8(rows.text(1)), utf8(rows.text(2))});
                }
            }
        } catch (const std::exception&) {
            // A subject that cannot be read offers no choices; the study set itself is whole.
        }
    }
    // The same shuffle as in furtherChoices.
    for (size_t i = candidates.size(); i > 1; --i) {
        std::swap(candidates[i - 1], candidates[std::min(size_t(rnd() * double(i)), i - 1)]);
    }
    for (const Candidate& c : candidates) {
        if (choices.enough()) {
            break;
        }
        choices.offer(c.phrase, c.translation);
    }
}

void ActivityLauncher::launch(const QString& program) {
    FrmMain& w = m_window;
    TreeView& tree = *w.TreeFolders;
    SubjectTree& subjects = w.subjects();
    int n = tree.selectedIndex();
    // With no selection (n ≤ 0), `kind` is empty and the launch ends with the warning below.
    const QString kind = n > 0 ? subjects.tagItem(0, n) : QString();
    if (kind != kKindSubject) {
        // A phrase (or its placeholder) stands for its subject; anything else is no subject.
        n = n > 0 ? tree.parentOf(n) : 0;
        // A phrase whose parent is a subject launches that subject, and the parent is selected. A
        // folder, an untagged node, a node with no parent, or a parent that is not a subject
        // brings warning caption 22, titled with caption 103.
        if (kind.isEmpty() || kind == kKindFolder || n == 0 ||
            subjects.tagItem(0, n) != kKindSubject) {
            MsgBox(Captions(22), MsgButtons::OK, MsgIcon::Warning, Captions(103));
            return;
        }
        tree.select(n);
    }

    ReviewPhrases& review = w.review();
    // For a review node, the listed phrases must exist before counting. A node with no children is
    // listed first, as a click on it would.
    if (review.isReviewNode(n)) {
        // The phrases listed are the set; a set not listed yet is listed as a click would.
        if (tree.childCount(n) == 0) {
            review.nodeClick();
        }
        if (review.phraseCount() == 0) {
            MsgBox(noPhrasesText());
            return;
        }
    }

    // The guard lasts for the whole launch, so checks and connections made here are reused by
    // Get_Phraes_to_Study and furtherChoices, and are closed when launch returns. From this point,
    // every path re-enables the window at the end.
    FilesHeld held(*this);
    w.setEnabled(false);
    bool ok = false;
    // Tag item 1 holds either the virtual-subject marker or the subject's file name. A subject
    // that fails its check is reported, and both of its images become Unusable.
    if (subjects.tagItem(1, n) == kVirtualSubjectMarker) {
        ok = Check_Virtual_Subject();
    } else {
        const QString file = subjects.tagItem(1, n);
        const QString result = QString::fromStdString(subjectCheck(file));
        if (result != QLatin1String(data::kSubjectValid)) {
            Report_Subject_Problem(file, result);
            tree.setImage(n, TreeImage::Unusable);
            tree.setSelectedImage(n, TreeImage::Unusable);
        } else {
            ok = true;
        }
    }

    if (ok) {
        const short count = Get_Phraes_to_Study(n);
        // When writing failed, Get_Phraes_to_Study has already shown an error report, so the
        // no-phrases message is not added.
        if (count < 1) {
            if (!m_writeFailed) {
                MsgBox(noPhrasesText());
            }
        } else {
            StudyCount = count;
            StudySubjectText = tree.text(n);
            modMain::StudyFurtherChoices = furtherChoices(count);
            try {
                Write_Study_File();
                const QString path = w.ActivitiesDir + program;
                // Its answers may change what is due for review: the list is read again at its
                // end.
                auto ended = [window = QPointer<FrmMain>(&w)] {
                    if (window) {
                        window->review().activityEnded();
                    }
                };
                // If the program cannot be started, the study files are deleted and caption 159 is
                // reported with the path. If it starts, the review list is told so.
                if (sys().startProgram(path, {modMain::studySetFileName()}, w.ActivitiesDir,
                                       ended)) {
                    w.review().activityStarted();
                } else {
                    Delete_Study_Files();
                    Show_Error_Report(QStringLiteral("btnAct_Click"),
                                      Captions(159) + vbCrLf + path);
                }
            } catch (const std::exception& e) {
                // Any exception from writing the study file or starting the program deletes the
                // study files and reports caption 160 with the error text.
                Delete_Study_Files();
                Show_Error_Report(QStringLiteral("Write_Study_File"),
                                  Captions(160) + vbCrLf + errorText(e));
            }
        }
    }
    w.setEnabled(true);
}

bool ActivityLauncher::Check_Virtual_Subject() {
    TreeView& tree = *m_window.TreeFolders;
    SubjectTree& subjects = m_window.subjects();
    // Works on the selected node. For each child, tag item 0 is its source file and tag item 3 its
    // translation.
    const int s = tree.selectedIndex();
    FilesHeld held(*this);
    try {
        int valid = 0;
        QString affected;
        QString missing;
        for (int child : tree.children(s)) {
            // A child whose text is caption 127 ends the walk with no usable phrase, so the
            // subject is treated as unusable.
            if (tree.text(child) == Captions(127)) {
                valid = 0;
                break;
            }
            if (tree.tag(child) == kTagIgnore) {
                continue;  // a line that is no phrase (the review set's count of those due)
            }
            const QString file = subjects.tagItem(0, child);
            // Existing files that pass their check add to the count. Missing files add their
            // translation to `affected` and their upper-cased name to `missing`, each once.
            if (modMain::File_Exists(InstalledSubjectsDir + file)) {
                if (subjectUsable(file)) {
                    ++valid;
                }
            } else {
                const QString translation = subjects.tagItem(3, child);
                if (!affected.contains(translation)) {
                    affected += translation + vbCrLf;
                }
                if (!missing.contains(file.toUpper())) {
                    missing += file.toUpper() + vbCrLf;
                }
            }
        }
        if (!missing.trimmed().isEmpty()) {
            // A single message lists the affected translations and the missing files. Answering
            // Yes opens the subjects page.
            const MsgAnswer answer =
                MsgBox(Captions(133) + vbCrLf + vbCrLf + affected + vbCrLf + Captions(134) +
                           vbCrLf + vbCrLf + missing + vbCrLf + Captions(135),
                       MsgButtons::YesNo, MsgIcon::None, Captions(144));
            if (answer == MsgAnswer::Yes) {
                modMain::Open_Web_Page(QStringLiteral("subjects.htm"));
            }
        }
        // The node is collapsed in both outcomes. With no usable phrase it is marked Unusable and
        // false is returned.
        tree.setExpanded(s, false);
        if (valid > 0) {
            return true;
        }
        tree.setImage(s, TreeImage::Unusable);
        tree.setSelectedImage(s, TreeImage::Unusable);
        return false;
    } catch (const std::exception& e) {
        // Any exception is reported with the node's tag item 1 and caption 6, and ends the check
        // as false.
        MsgBox(subjects.tagItem(1, s) + QLatin1Char(' ') + Captions(6) + vbCrLf + vbCrLf +
                   errorText(e),
               MsgButtons::OK, MsgIcon::Warning);
        return false;
    }
}

short ActivityLauncher::Get_Phraes_to_Study(int nodeIndex) {
    TreeView& tree = *m_window.TreeFolders;
    SubjectTree& subjects = m_window.subjects();
    FilesHeld held(*this);
    // The flag is reset on each call, and the previous study files are removed before any slot is
    // filled.
    m_writeFailed = false;
    SoundFileWriter& writer = soundWriter();
    writer.remove(modMain::studyFilePaths());
    int filled = 0;
    const bool isVirtual = subjects.tagItem(1, tree.selectedIndex()) == kVirtualSubjectMarker;
    std::exception_ptr readFailure;
    // A read failure is caught and stored instead of being thrown, so that the writer can finish
    // every sound it was given before anything is reported or deleted.
    try {
        fillStudySet(nodeIndex, isVirtual, filled);
    } catch (...) {
        readFailure = std::current_exception();
    }
    try {
        // Every sound given is written (or has failed) before anything is reported or removed;
        // a write that failed came before the reading that failed.
        finishWriting(writer);
        if (readFailure) {
            std::rethrow_exception(readFailure);
        }
        return static_cast<short>(filled);
    } catch (const WriteError& e) {
        m_writeFailed = true;
        removeSoundFiles(filled + 1);
        Show_Error_Report(QStringLiteral("Get_Phraes_to_Study"),
                          Captions(160) + vbCrLf + QString::fromStdString(e.what()));
        return 0;
    } catch (const std::exception& e) {
        Show_Error_Report(QStringLiteral("Get_Phraes_to_Study"), errorText(e));
        // For an ordinary subject, a read failure removes the sounds written so far and returns 0.
        // A virtual subject keeps the slots already filled: a failure on the fifth phrase returns
        // 4.
        if (!isVirtual) {
            removeSoundFiles(filled);
            return 0;
        }
        return static_cast<short>(filled);
    }
}

void ActivityLauncher::fillStudySet(int nodeIndex, bool isVirtual, int& filled) {
    TreeView& tree = *m_window.TreeFolders;
    SubjectTree& subjects = m_window.subjects();
    SoundFileWriter& writer = soundWriter();
    // For a virtual subject, usable phrases come from the selected node's children that are not
    // tagged to be ignored. Tag item 0 is the file and tag item 1 the phrase number, and each
    // drawn phrase is read on its own by number.
    if (isVirtual) {
        struct Usable {
            QString file;
            long long number;
        };
        std::vector<Usable> usable;
        for (int child : tree.children(tree.selectedIndex())) {
            if (tree.tag(child) == kTagIgnore) {
                continue;
            }
            const QString file = subjects.tagItem(0, child);
            if (subjectUsable(file)) {
                usable.push_back({file, subjects.tagItem(1, child).toLongLong()});
            }
        }
        for (int i : drawStudyItems(static_cast<int>(usable.size()))) {
            const Usable& phrase = usable[static_cast<size_t>(i)];
            data::Recordset row(
                subjectConnection(phrase.file),
                "SELECT * FROM tblPhrases where pkPhraseNo =" + std::to_string(phrase.number));
            row.moveFirst();
            fillSlot(filled + 1, phrase.file, row, writer);
            ++filled;
        }
        return;
    }
    const QString file = subjects.tagItem(1, nodeIndex);
    // For an ordinary subject, every phrase is read and the drawn row indexes are reached by
    // moving forward only. `index` is kept across slots, so for draws {2, 5} the cursor moves
    // first, then two steps to row 2, then three more to row 5.
    data::Recordset rows(subjectConnection(file), "SELECT * FROM tblPhrases");
    const std::vector<int> chosen = drawStudyItems(static_cast<int>(rows.recordCount()));
    int index = 0;
    for (int i : chosen) {
        if (filled == 0) {
            rows.moveFirst();
        }
        for (; index < i; ++index) {
            rows.moveNext();
        }
        fillSlot(filled + 1, file, rows, writer);
        ++filled;
    }
}

}  // namespace lrv
