// Not a test but a camera: the main window over the staged program folder's sample content,
// with a subject's phrases listed, saved as a picture for the docs. Run by hand:
//   LRV_SCREENSHOT=docs/screenshots/main-window.png build/tests_catalogue
//     --gtest_also_run_disabled_tests --gtest_filter='*Screenshot*'

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "app/frm_main.h"
#include "app/shared_state.h"
#include "catalogue/subject_browser.h"
#include "catalogue/subject_tree.h"
#include "platform/services.h"
#include "support/app_fixture.h"

namespace lrv::test {
namespace {

class MainWindowScreenshot : public AppFixture {};

TEST_F(MainWindowScreenshot, DISABLED_MainWindowWithSampleContent) {
    const QString program = QStringLiteral(LRV_TEST_PROGRAM_DIR "/");
    if (!QFileInfo::exists(program + "Lorvanta.tpl")) {
        GTEST_SKIP() << "no sample content in " << program.toStdString();
    }
    port.allowUnexpectedMessages();
    modMain::overrideProgramDir(program);
    auto* window = new FrmMain();
    window->Resolve_Edition();
    window->Get_Captions();
    AppDataDir = program;
    InstalledSubjectsDir = program + Captions(10) + "/";
    VirtualSubjectsDir = program + Captions(11) + "/";
    window->Get_Settings();
    window->Create_Folders();
    window->Get_Subjects();
    window->Get_vSubjects();
    TreeView& tree = *window->TreeFolders;
    tree.setExpanded(1, true);
    const std::vector<int> installed = tree.children(1);
    ASSERT_FALSE(installed.empty());
    const int subject = installed[std::min<size_t>(1, installed.size() - 1)];
    tree.clickNode(subject);
    tree.setExpanded(subject, true);
    tree.select(tree.firstChild(subject));
    window->show();
    QCoreApplication::processEvents();

    const QString out = qEnvironmentVariable("LRV_SCREENSHOT", QStringLiteral("main-window.png"));
    QDir().mkpath(QFileInfo(out).path());
    EXPECT_TRUE(window->grab().save(out));
    modMain::overrideProgramDir(QString());
    delete window;
}

}  // namespace
}  // namespace lrv::test
