// The sound files of a study set written on their own thread: in the order given, removals
// before later writes, and nothing more after a failure.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "activities/sound_file_writer.h"

namespace lrv::test {
namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

std::vector<unsigned char> bytesOf(const char* text) {
    return std::vector<unsigned char>(text, text + std::strlen(text));
}

TEST(SoundFileWriter, RemovalsComeBeforeTheWritesGivenAfterThem) {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.wav");
    const QString b = dir.filePath("b.wav");
    SoundFileWriter writer;
    // Many rounds, so that a write overtaking the removal before it would show.
    for (int round = 0; round < 50; ++round) {
        const std::string text = "round " + std::to_string(round);
        writer.remove({a, b});
        writer.write(a, bytesOf(text.c_str()));
        ASSERT_FALSE(writer.finish().has_value());
        EXPECT_EQ(fileBytes(a), QByteArray::fromStdString(text));
        EXPECT_FALSE(QFile::exists(b)) << round;
        writer.write(b, bytesOf("b"));
        ASSERT_FALSE(writer.finish().has_value());
    }
}

TEST(SoundFileWriter, AFailureStopsTheWritesAfterItAndIsReportedOnce) {
    QTemporaryDir dir;
    const QString first = dir.filePath("1.wav");
    const QString taken = dir.filePath("2.wav");
    const QString third = dir.filePath("3.wav");
    ASSERT_TRUE(QDir().mkpath(taken));  // a folder holds the name
    SoundFileWriter writer;
    writer.write(first, bytesOf("one"));
    writer.write(taken, bytesOf("two"));
    writer.write(third, bytesOf("three"));
    const std::optional<SoundFileWriter::Failure> failure = writer.finish();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->path, taken);
    EXPECT_EQ(failure->error, EISDIR);
    EXPECT_FALSE(failure->reason.isEmpty());
    EXPECT_EQ(fileBytes(first), "one");
    EXPECT_FALSE(QFile::exists(third));
    // The next study set starts afresh.
    writer.write(third, bytesOf("again"));
    EXPECT_FALSE(writer.finish().has_value());
    EXPECT_EQ(fileBytes(third), "again");
}

TEST(SoundFileWriter, AnEmptySoundIsAnEmptyFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("silent.wav");
    SoundFileWriter writer;
    writer.write(path, {});
    EXPECT_FALSE(writer.finish().has_value());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(fileBytes(path), QByteArray());
}

// A small write only fills the file's buffer and succeeds; a full disk says so when the buffer
// goes out. The device that is always full shows that anywhere, without a disk to fill: a link to
// it stands for the sound file (the failed file is removed, so the link and not the device).
TEST(SoundFileWriter, AWriteThatFailsOnlyWhenFlushedIsAFailure) {
    QTemporaryDir dir;
    const QString full = dir.filePath("full.wav");
    ASSERT_TRUE(QFile::exists("/dev/full"));
    ASSERT_TRUE(QFile::link("/dev/full", full));
    SoundFileWriter writer;
    writer.write(full, bytesOf("a short sound"));
    const std::optional<SoundFileWriter::Failure> failure = writer.finish();
    ASSERT_TRUE(failure.has_value()) << "the failed flush went unnoticed";
    EXPECT_EQ(failure->path, full);
    EXPECT_EQ(failure->error, ENOSPC);
    EXPECT_FALSE(QFileInfo(full).isSymLink());
    EXPECT_TRUE(QFile::exists("/dev/full"));
}

}  // namespace
}  // namespace lrv::test
