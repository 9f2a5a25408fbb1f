#pragma once
// A main window (built, not loaded) over private subject and activity folders, with captions
// "C<n>", a logged-in student and a fixed edition, for the activity buttons and the launch.

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <ostream>
#include <vector>

#include "activities/activity_launch.h"
#include "activities/activity_panel.h"
#include "app/frm_main.h"
#include "lrv-content/content_builder.h"
#include "support/app_fixture.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace lrv::test {

class ActivitiesFixture : public AppFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    FrmMain& main() { return *m_main; }
    TreeView& tree() { return *m_main->TreeFolders; }
    ActivityPanel& panel() { return m_main->activities(); }
    ActivityLauncher& launcher() { return panel().launcher(); }

    // An installed subject of this edition with phrases "p<i>", "t<i>", "u<i>" and a sound of
    // `soundSamples` samples each.
    void addSubject(const QString& file, int phraseCount, const content::OptText& code = "lrvger");
    void addSubjectRows(const QString& file, const std::vector<content::PhraseRow>& rows,
                        const content::OptText& code = "lrvger");
    void addVirtualFile(const QString& file,
                        const std::vector<content::VirtualSubjectRow>& subjects);
    // An activity program (a shell script) with its configuration database of small pictures.
    void addActivity(const QString& program, const QString& script = QStringLiteral("exit 0\n"));
    // A picture file's bytes: a small PNG of one colour.
    static content::Bytes pngBytes(QColor color);

    // The tree as start-up builds it, and FileAct over the activities folder.
    void build();
    // The subject node under "installed subjects" named by its title; 0 when none.
    int installedNode(const QString& title);
    // The child of `parent` (0: a root node) whose text is `text`; 0 when none.
    int childByText(int parent, const QString& text);
    // The virtual subject `subject` in the folder file titled `folder`, the folder expanded;
    // 0 when either is missing.
    int virtualNode(const QString& folder, const QString& subject);

    // The study-set file's bytes and its lines (without CR LF).
    static QByteArray studySetBytes();
    static QStringList studySetLines();
    // The header the fixture's state gives, for `subject` and `count` phrases.
    QByteArray expectedHeader(const QString& subject, int count) const;

    QString m_installed;
    QString m_virtual;
    QString m_activities;
    QPointer<FrmMain> m_main;
};

}  // namespace lrv::test
