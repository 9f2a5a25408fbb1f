#pragma once
// "Phrases to review": a node of the subject tree, shown after the random phrases once a student
// has logged in, that lists the student's phrases due for review (tracking/review_store.h). Its
// phrases behave as any phrase; an activity started on it studies them. Its tag is kReviewTag:
// a set of phrases, as the random phrases set is.

#include <QDateTime>
#include <QString>
#include <optional>

namespace lrv {

class FrmMain;

class ReviewPhrases {
public:
    explicit ReviewPhrases(FrmMain& window) : m_window(window) {}

    // At a login: the node, added when the tree has none, closed and empty for the new student,
    // and the tree scrolled so that it is in sight.
    void showForStudent();
    // After the tree was built anew: the node again when a student is logged in.
    void ensureNode();

    // The node's index; 0 when the tree has none.
    int node() const;
    bool isReviewNode(int node) const;
    // Its phrase nodes (its placeholder not counted).
    int phraseCount() const;

    // The node's click: an open list that is up to date closes; otherwise the due phrases are
    // read afresh and shown under it.
    void nodeClick();
    // Lists up to ten due phrases of CurrentUser under the node, the most overdue first, and
    // after them, when more are due, a line with how many are due in all; with none, one
    // placeholder that says when the next is due or that nothing was answered yet. Phrases
    // whose subject or number is gone are left out; a failure is reported
    // ("Phrases_To_Review: ...") and leaves the node empty.
    void listDue();

    // An activity was started: its answers may change what is due, so the list is out of date.
    void activityStarted();
    // An activity ended: an open list is read again (unless the window is busy).
    void activityEnded();
    // Whether the list shown may no longer be what is due: an activity was started since it was
    // read, or the moment the next phrase falls due has come.
    bool stale() const;

    static constexpr int kMaxPhrases = 10;

private:
    void removeChildren(int node);
    // Empty, closed, with the closed folder's picture.
    void clearChildren(int node);
    QString caption(int n) const;

    FrmMain& m_window;
    bool m_stale = false;
    std::optional<long long> m_changesAt;  // when the next phrase falls due (review::LocalSeconds)
};

// The text of the placeholder when nothing is due now but something will be at `next`.
QString nextReviewText(const QString& caption, const QDateTime& next);

}  // namespace lrv
