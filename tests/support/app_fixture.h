#pragma once
// A test fixture with its own temporary folders, a fresh shared state and the test port.
// The settings folder, the data folder and the temp folder of the process point into it.

#include <gtest/gtest.h>
#include <QString>
#include <QTemporaryDir>

#include "support/test_port.h"

namespace lrv {
class FrmMain;
}

namespace lrv::test {

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A path inside the fixture's folder (no trailing "/" added).
    QString path(const QString& relative) const;
    // Makes a folder inside the fixture's folder and returns it with a trailing "/".
    QString makeFolder(const QString& relative) const;
    // The course as a started program knows it: captions "C1" to "C<lastCaption>" (later
    // numbers missing) and the German course's names.
    static void setUpCourse(int lastCaption);
    // A main window over the subject folders `installed` and `virtualDir`, built but neither
    // loaded nor shown; the folders become the program's subject folders.
    static FrmMain* makeMainWindow(const QString& installed, const QString& virtualDir);

    QTemporaryDir m_dir;
    TestPort port;
};

// Destroys every window left over from a test.
void closeAllWindows();

}  // namespace lrv::test
