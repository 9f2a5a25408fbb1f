#include "catalogue/review_phrases.h"

#include <QLocale>
#include <exception>
#include <map>
#include <unordered_map>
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

// Reads the due phrases' texts from their subjects, so that a phrase or a subject deleted since
// (or a subject that no longer passes the check) is left out instead of failing the list.
class PhraseReader {
public:
    bool usable(const review::DuePhrase& due) {
        const QString file = QString::fromStdString(due.subjectFile);
        if (!subjectUsable(file)) {
            return false;
        }
        try {
            data::Connection connection(
                data::Subject_Connection_String((InstalledSubjectsDir + file).toStdString()));
            data::RowReader row(connection,
                                "SELECT tPhrase, tTranslation, tTranslation2 FROM tblPhrases "
                                "WHERE pkPhraseNo = ?",
                                {due.phrase});
            if (!row.next()) {
                return false;
            }
            auto text = [&row](int at) {
                const std::string_view value = row.text(at);
                return QString::fromUtf8(value.data(), qsizetype(value.size()));
            };
            const QString translation = text(1);
            m_nodes[{due.subjectFile, due.phrase}] = {
                translation,
                makeTag({file, QString::number(due.phrase), text(0), translation, text(2)}),
                TreeImage::Phrase, 0};
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    TreeView::NewNode take(const review::DuePhrase& due) {
        return std::move(m_nodes[{due.subjectFile, due.phrase}]);
    }

private:
    bool subjectUsable(const QString& file) {
        const auto known = m_subjects.find(file);
        if (known != m_subjects.end()) {
            return known->second;
        }
        const bool usable =
            !file.isEmpty() && modMain::File_Exists(InstalledSubjectsDir + file) &&
            data::Check_Subject(InstalledSubjectsDir.toStdString(), file.toStdString(),
                                ProgramCode.toStdString()) == data::kSubjectValid;
        m_subjects.emplace(file, usable);
        return usable;
    }

    std::unordered_map<QString, bool> m_subjects;
    std::map<std::pair<std::string, long long>, TreeView::NewNode> m_nodes;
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
    }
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
    if (tree.expanded(review) && tree.childCount(review) > 0) {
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
        std::vector<TreeView::NewNode> nodes;
        for (const review::DuePhrase& due : list.due) {
            nodes.push_back(reader.take(due));
        }
        if (nodes.empty()) {
            const QString text =
                list.nextDue ? nextReviewText(caption(kCaptionNextDue), dateTimeOf(*list.nextDue))
                             : caption(kCaptionNothingYet);
            nodes.push_back({text, kTagIgnore, 0, 0});
        }
        tree.addChildren(review, std::move(nodes));
    } catch (const std::exception& e) {
        Show_Error_Report(QStringLiteral("Phrases_To_Review"), errorText(e));
    }
    m_window.setEnabled(true);
}

}  // namespace lrv
