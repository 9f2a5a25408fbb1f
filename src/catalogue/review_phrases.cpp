#include "catalogue/review_phrases.h"

#include <QLocale>
#include <exception>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/frm_main.h"
#include "app/shared_state.h"
#include "catalogue/node_tag.h"
#include "catalogue/subject_tree.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/db_error.h"
#include "data/row_reader.h"
#include "data/schema.h"
#include "data/subject_check.h"
#include "platform/dialogs.h"
#include "platform/services.h"
#include "platform/system_port.h"
#include "platform/toolkit/toolkit.h"
#include "tracking/review_store.h"

namespace lrv {

namespace {

constexpr int kCaptionNode = 200;
constexpr int kCaptionNothingYet = 201;
constexpr int kCaptionNextDue = 202;
constexpr int kCaptionDueInAll = 204;

review::LocalSeconds localSeconds(const QDateTime& moment) {
    const QDate date = moment.date();
    return review::localSeconds(date.year(), unsigned(date.month()), unsigned(date.day()),
                                moment.time().msecsSinceStartOfDay() / 1000);
}

QDateTime dateTimeOf(review::LocalSeconds moment) {
    const review::CivilTime t = review::civilTime(moment);
    return {QDate(t.year, int(t.month), int(t.day)),
            QTime::fromMSecsSinceStartOfDay(t.secondsOfDay * 1000)};
}

// Which due phrases can still be studied: each subject file is opened and checked once per
// listing, and the numbers of its phrases read once, so that answers of many phrases gone from
// their subjects (or of a subject gone) cost a look-up each, not a file opened. A phrase or a
// subject deleted since (or a subject that no longer passes the check) is left out instead of
// failing the list.
class PhraseReader {
public:
    bool usable(const review::DuePhrase& due) {
        const Subject* subject = find(due.subjectFile);
        return subject != nullptr && subject->phrases.count(due.phrase) > 0;
    }

    // The node of a phrase found usable; nullopt when its texts cannot be read now.
    std::optional<TreeView::NewNode> node(const review::DuePhrase& due) {
        Subject* subject = find(due.subjectFile);
        if (subject == nullptr) {
            return std::nullopt;
        }
        try {
            data::RowReader row(*subject->connection,
                                "SELECT tPhrase, tTranslation, tTranslation2 FROM tblPhrases "
                                "WHERE pkPhraseNo = ?",
                                {due.phrase});
            if (!row.next()) {
                return std::nullopt;
            }
            auto text = [&row](int at) {
                const std::string_view value = row.text(at);
                return QString::fromUtf8(value.data(), qsizetype(value.size()));
            };
            const QString translation = text(1);
            return TreeView::NewNode{
                translation,
                makeTag({QString::fromStdString(due.subjectFile), QString::number(due.phrase),
                         text(0), translation, text(2)}),
                TreeImage::Phrase, 0};
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

private:
    struct Subject {
        std::optional<data::Connection> connection;
        std::unordered_set<long long> phrases;
    };

    // The subject of that file name when it can be used; nullptr otherwise.
    Subject* find(const std::string& file) {
        const auto known = m_subjects.find(file);
        if (known != m_subjects.end()) {
            return known->second ? &*known->second : nullptr;
        }
        std::optional<Subject>& entry = m_subjects[file];
        if (file.empty()) {
            return nullptr;
        }
        try {
            data::CheckedSubject checked = data::Open_Checked_Subject(
                InstalledSubjectsDir.toStdString(), file, ProgramCode.toStdString());
            if (checked.result != data::kSubjectValid || !checked.connection) {
                return nullptr;
            }
            Subject subject;
            subject.connection = std::move(checked.connection);
            data::RowReader rows(*subject.connection, "SELECT pkPhraseNo FROM tblPhrases");
            while (rows.next()) {
                subject.phrases.insert(rows.number(0));
            }
            entry = std::move(subject);
            return &*entry;
        } catch (const std::exception&) {
            return nullptr;
        }
    }

    std::unordered_map<std::string, std::optional<Subject>> m_subjects;
};

}  // namespace

QString nextReviewText(const QString& caption, const QDateTime& next) {
    return caption + QLatin1Char(' ') + QLocale().toString(next, QLocale::ShortFormat);
}

QString ReviewPhrases::caption(int n) const {
    try {
        return Captions(n);
    } catch (const CaptionRangeError&) {
        // A template older than the review set still names it.
        switch (n) {
            case kCaptionNode:
                return QStringLiteral("Phrases to review");
            case kCaptionNothingYet:
                return QStringLiteral("Nothing to review yet");
            case kCaptionDueInAll:
                return QStringLiteral("Phrases due in all:");
            default:
                return QStringLiteral("Nothing to review now. Next review:");
        }
    }
}

int ReviewPhrases::node() const {
    const TreeView& tree = *m_window.TreeFolders;
    for (int root : tree.children(0)) {
        if (tree.tag(root) == kReviewTag) {
            return root;
        }
    }
    return 0;
}

bool ReviewPhrases::isReviewNode(int node) const {
    const TreeView& tree = *m_window.TreeFolders;
    return tree.isValid(node) && tree.parentOf(node) == 0 && tree.tag(node) == kReviewTag;
}

int ReviewPhrases::phraseCount() const {
    const TreeView& tree = *m_window.TreeFolders;
    const int review = node();
    int count = 0;
    for (int child : review == 0 ? std::vector<int>() : tree.children(review)) {
        count += tree.tag(child) != kTagIgnore ? 1 : 0;
    }
    return count;
}

void ReviewPhrases::ensureNode() {
    if (CurrentUser.isEmpty() || node() != 0) {
        return;
    }
    TreeView& tree = *m_window.TreeFolders;
    // After the random phrases; numbered after every node, so no other node moves.
    const int review =
        tree.insert(0, TreeNode::RandomPhrases, caption(kCaptionNode), TreeImage::FolderClosed);
    tree.setTag(review, kReviewTag);
    tree.setBold(review, true);
}

void ReviewPhrases::showForStudent() {
    ensureNode();
    if (const int review = node(); review != 0) {
        clearChildren(review);
        // Below open folders (twenty installed subjects, say) it would lie out of sight.
        m_window.TreeFolders->scrollToNode(review);
    }
}

void ReviewPhrases::activityStarted() {
    m_stale = true;
}

void ReviewPhrases::activityEnded() {
    m_stale = true;
    TreeView& tree = *m_window.TreeFolders;
    const int review = node();
    // An open list is read again at once; a closed one is read when it is opened. While the
    // window is busy (a launch, a listing) the next click reads it.
    if (review == 0 || !tree.expanded(review) || tree.childCount(review) == 0 ||
        !m_window.isEnabled()) {
        return;
    }
    const int selected = tree.selectedIndex();
    const bool within = selected == review || (selected != 0 && tree.parentOf(selected) == review);
    listDue();
    if (within) {
        tree.select(review);
    }
}

bool ReviewPhrases::stale() const {
    if (m_stale) {
        return true;
    }
    return m_changesAt && localSeconds(sys().currentDateTime()) >= *m_changesAt;
}

void ReviewPhrases::removeChildren(int review) {
    TreeView& tree = *m_window.TreeFolders;
    for (int n = tree.childCount(review); n > 0; --n) {
        tree.remove(tree.firstChild(review));
    }
}

void ReviewPhrases::clearChildren(int review) {
    TreeView& tree = *m_window.TreeFolders;
    removeChildren(review);
    tree.setExpanded(review, false);
    tree.setImage(review, TreeImage::FolderClosed);
}

void ReviewPhrases::nodeClick() {
    TreeView& tree = *m_window.TreeFolders;
    const int review = node();
    if (review == 0) {
        return;
    }
    if (tree.expanded(review) && tree.childCount(review) > 0 && !stale()) {
        clearChildren(review);
        return;
    }
    listDue();
    tree.setExpanded(review, true);
    tree.setImage(review, TreeImage::FolderOpen);
}

void ReviewPhrases::listDue() {
    TreeView& tree = *m_window.TreeFolders;
    const int review = node();
    if (review == 0) {
        return;
    }
    removeChildren(review);
    m_window.setEnabled(false);
    try {
        PhraseReader reader;
        const review::ReviewList list = review::duePhrases(
            (AppDataDir + QLatin1String(data::kUserDatabaseFileName)).toStdString(),
            CurrentUser.toStdString(), localSeconds(sys().currentDateTime()), kMaxPhrases,
            [&reader](const review::DuePhrase& due) { return reader.usable(due); });
        m_stale = false;
        m_changesAt = list.nextDue;
        std::vector<TreeView::NewNode> nodes;
        for (const review::DuePhrase& due : list.due) {
            if (std::optional<TreeView::NewNode> phrase = reader.node(due)) {
                nodes.push_back(std::move(*phrase));
            }
        }
        if (nodes.empty()) {
            const QString text =
                list.nextDue ? nextReviewText(caption(kCaptionNextDue), dateTimeOf(*list.nextDue))
                             : caption(kCaptionNothingYet);
            nodes.push_back({text, kTagIgnore, 0, 0});
        } else if (list.dueCount > int(nodes.size())) {
            // More are due than listed: a last line says how many in all.
            nodes.push_back(
                {caption(kCaptionDueInAll) + QLatin1Char(' ') + QString::number(list.dueCount),
                 kTagIgnore, 0, 0});
        }
        tree.addChildren(review, std::move(nodes));
    } catch (const std::exception& e) {
        Show_Error_Report(QStringLiteral("Phrases_To_Review"), errorText(e));
    }
    m_window.setEnabled(true);
}

}  // namespace lrv
