// Starting a program without waiting: it runs in the folder given with its arguments as they
// are, and what cannot be started says so by the result.

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "platform/spawn.h"
#include "platform_fixture.h"

namespace lrv::test {
namespace {

// Each test builds its programs in a fresh folder from makeFolder, and the folder paths are joined
// to file names with no separator added, so they must already end in one.
class Spawn : public PlatformFixture {
protected:
    // A program that writes its folder and arguments, one a line, to "ran.txt" there.
    QString writeProgram(const QString& folder, QFileDevice::Permissions extra) {
        const QString program = folder + QStringLiteral("prog.sh");
        QFile f(program);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The output goes to ran.part and is renamed only when complete, so ran.txt never exists
        // half written and waitForFile can read it as soon as it appears. The quoted "$@" prints
        // each argument whole on its own line, with no splitting or wildcard expansion.
        f.write("#!/bin/sh\nprintf '%s\\n' \"$PWD\" \"$@\" > ran.part && mv ran.part ran.txt\n");
        f.close();
        // The extra bits are added to the file's current ones; ExeOwner makes the script runnable.
        f.setPermissions(f.permissions() | extra);
        return program;
    }

    // Polls every 10 ms for up to 10 s and returns an empty string if the file never appears or
    // cannot be read, so a failing start ends in a failed comparison rather than a hang.
    static QString waitForFile(const QString& path) {
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(path) && clock.elapsed() < 10000) {
            QThread::msleep(10);
        }
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_F(Spawn, TheProgramRunsInItsFolderWithItsArguments) {
    const QString folder = makeFolder(QStringLiteral("run dir"));
    const QString program = writeProgram(folder, QFileDevice::ExeOwner);
    ASSERT_TRUE(
        spawnDetached(program, {QStringLiteral("two words"), QStringLiteral("Ä*")}, folder));
    // The shell reports its folder with any links resolved, so the expected text uses the
    // canonical path, which has no trailing separator.
    QString canonical = QDir(folder).canonicalPath();
    // Expected lines: the folder, then "two words" as one argument despite the space, then "Ä*"
    // unexpanded and intact as UTF-8.
    EXPECT_EQ(waitForFile(folder + QStringLiteral("ran.txt")),
              canonical + QStringLiteral("\ntwo words\nÄ*\n"));
}

TEST_F(Spawn, ItsEndIsToldOnTheApplicationsThread) {
    const QString folder = makeFolder(QStringLiteral("end"));
    const QString program = folder + QStringLiteral("wait.sh");
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Ends once the test has let it: told before that would be too early.
        f.write("#!/bin/sh\nwhile [ ! -e go ]; do sleep 0.01; done\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    int ended = 0;
    QThread* endedOn = nullptr;
    ASSERT_TRUE(spawnDetached(program, {}, folder, [&] {
        ++ended;
        endedOn = QThread::currentThread();
    }));
    QElapsedTimer clock;
    clock.start();
    // For 300 ms events run while the script still waits, so a callback made at the start rather
    // than at the end would already show here.
    while (clock.elapsed() < 300) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    EXPECT_EQ(ended, 0);
    QFile go(folder + QStringLiteral("go"));
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    clock.restart();
    // Events are run while waiting, because the callback is expected on this thread and not on one
    // of its own.
    while (ended == 0 && clock.elapsed() < 10000) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(endedOn, QCoreApplication::instance()->thread());
}

TEST_F(Spawn, WhatCannotBeStartedFails) {
    const QString folder = makeFolder(QStringLiteral("run"));
    const QString runnable = writeProgram(folder, QFileDevice::ExeOwner);
    const QString plain = folder + QStringLiteral("plain.sh");
    QFile::copy(runnable, plain);
    // setPermissions replaces all the bits, so this copy is readable and writable but cannot be
    // run.
    QFile(plain).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_FALSE(spawnDetached(folder + QStringLiteral("missing.exe"), {}, folder));
    EXPECT_FALSE(spawnDetached(plain, {}, folder));
    EXPECT_FALSE(spawnDetached(runnable, {}, folder + QStringLiteral("no such folder")));
    EXPECT_FALSE(spawnDetached(QString(), {}, folder));
    // ran.txt appearing after this pause would mean that one of the calls started a program while
    // reporting failure.
    QThread::msleep(200);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("ran.txt")));
}

}  // namespace
}  // namespace lrv::test
