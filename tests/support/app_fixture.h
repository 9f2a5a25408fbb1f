#pragma once
// A test fixture with its own temporary folders, a fresh shared state and the test port.
// The settings folder, the data folder and the temp folder of the process point into it.

#include <gtest/gtest.h>
#include <QString>
#include <QTemporaryDir>

#include "support/course_setup.h"
#include "support/test_port.h"

namespace lrv::test {

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A path inside the fixture's folder (no trailing "/" added).
    QString path(const QString& relative) const;
    // Makes a folder inside the fixture's folder and returns it with a trailing "/".
    QString makeFolder(const QString& relative) const;
    // Captions "C1" to "C<lastCaption>" and the course's names (support/course_setup.h).
    static void setUpCourse(int lastCaption) {
        test::setUpCourse(lastCaption, QStringLiteral("C"));
    }

    QTemporaryDir m_dir;
    TestPort port;
};

// Destroys every window left over from a test.
void closeAllWindows();

}  // namespace lrv::test
