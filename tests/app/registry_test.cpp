#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSettings>

#include "app/shared_state.h"
#include "platform/registry.h"
#include "platform/system_port.h"
#include "support/app_fixture.h"

namespace lrv {
namespace {

using namespace modRegistry;

class RegistryTest : public test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ProgramCode = QStringLiteral("lrvger");
    }
};

TEST_F(RegistryTest, KeepsStringValuesUnderTheProgramKey) {
    EXPECT_EQ(ProgramKey(), QStringLiteral("Software\\Lorvanta\\lrvger"));
    // Folder names with what the settings file treats specially come back as they went in.
    for (const QString& text : {QString::fromUtf8("/home/j\xc3\xbcrgen/Lorvanta, \"neu\"/"),
                                QStringLiteral(" /lead and trail/ "), QStringLiteral("/a;b=c/#d/"),
                                QStringLiteral("@Variant(x)/"), QStringLiteral("@ByteArray(y)"),
                                QStringLiteral("C:\\Lorvanta\\")}) {
        Save_Registry_Value(HKEY_CURRENT_USER, ProgramKey(), QStringLiteral("ProgramDir"), text);
        EXPECT_EQ(Get_Registry_Value(HKEY_CURRENT_USER, ProgramKey(), QStringLiteral("ProgramDir"),
                                     QStringLiteral("default")),
                  text);
    }
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("config/Lorvanta/lrvger.ini"))));
}

TEST_F(RegistryTest, ReadsTheDefaultWhenAValueIsMissingOrNotText) {
    // A hand-edited file: a list and a variant are not string values.
    QFile file(path(QStringLiteral("config/Lorvanta/lrvger.ini")));
    QDir().mkpath(path(QStringLiteral("config/Lorvanta")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "[Software]\nLorvanta\\lrvger\\DateChecked=a, b\n"
        "Lorvanta\\lrvger\\ProgramDir=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n"
        "Lorvanta\\lrvger\\VirtualSubjectsDir=/plain/text/\n");
    file.close();
    const QString def = QStringLiteral("default");
    EXPECT_EQ(
        Get_Registry_Value(HKEY_CURRENT_USER, ProgramKey(), QStringLiteral("DateChecked"), def),
        def);
    EXPECT_EQ(
        Get_Registry_Value(HKEY_CURRENT_USER, ProgramKey(), QStringLiteral("ProgramDir"), def),
        def);
    EXPECT_EQ(Get_Registry_Value(HKEY_CURRENT_USER, ProgramKey(), QStringLiteral("Missing"), def),
              def);
    EXPECT_EQ(Get_Registry_Value(HKEY_CURRENT_USER, ProgramKey(),
                                 QStringLiteral("VirtualSubjectsDir"), def),
              QStringLiteral("/plain/text/"));
    // Another root or key reads nothing.
    EXPECT_EQ(
        Get_Registry_Value(0x80000002UL, ProgramKey(), QStringLiteral("VirtualSubjectsDir"), def),
        def);
    EXPECT_EQ(Get_Registry_Value(HKEY_CURRENT_USER, QStringLiteral("Software\\Lorvanta\\lrvspa"),
                                 QStringLiteral("VirtualSubjectsDir"), def),
              def);
}

// Several values go into the file in one write; values without a name, or for another root,
// are left out, and nothing to write leaves no file behind.
TEST_F(RegistryTest, SavesSeveralValuesAtOnce) {
    const QString file = settingsFilePath(ProgramKey());
    Save_Registry_Values(HKEY_CURRENT_USER, ProgramKey(), {});
    Save_Registry_Values(0x80000002UL, ProgramKey(), {{QStringLiteral("A"), QStringLiteral("x")}});
    EXPECT_FALSE(QFile::exists(file));
    Save_Registry_Value(HKEY_CURRENT_USER, ProgramKey(), QStringLiteral("Kept"),
                        QStringLiteral("k"));
    Save_Registry_Values(HKEY_CURRENT_USER, ProgramKey(),
                         {{QStringLiteral("A"), QStringLiteral("/a/")},
                          {QString(), QStringLiteral("nameless")},
                          {QStringLiteral("B"), QStringLiteral("/b/")}});
    const QString none = QStringLiteral("<none>");
    auto read = [&](const char* name) {
        return Get_Registry_Value(HKEY_CURRENT_USER, ProgramKey(), QLatin1String(name), none);
    };
    EXPECT_EQ(read("A"), QStringLiteral("/a/"));
    EXPECT_EQ(read("B"), QStringLiteral("/b/"));
    EXPECT_EQ(read("Kept"), QStringLiteral("k"));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_FALSE(written.readAll().contains("nameless"));
}

TEST_F(RegistryTest, FailuresAreSilent) {
    // The settings folder is a file: nothing can be written, nothing is reported.
    QDir(path(QStringLiteral("config"))).removeRecursively();
    QFile blocker(path(QStringLiteral("config")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Save_Registry_Value(HKEY_CURRENT_USER, ProgramKey(), QStringLiteral("ProgramDir"),
                        QStringLiteral("/x/"));
    EXPECT_EQ(Get_Registry_Value(HKEY_CURRENT_USER, ProgramKey(), QStringLiteral("ProgramDir"),
                                 QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_TRUE(port.messages().empty());
}

// The real program ends without destructors: the end of the program itself waits for a write
// still running on its thread, so that the folder settings of start-up are not lost.
TEST_F(RegistryTest, TheEndOfTheProgramWaitsForTheWriteUnderWay) {
    // Enough values that the write is still running when the end comes.
    QList<std::pair<QString, QString>> values;
    for (int i = 0; i < 2000; ++i) {
        values.append({QStringLiteral("Value%1").arg(i), QStringLiteral("/folder/%1/").arg(i)});
    }
    Save_Changed_Registry_Values_Later(HKEY_CURRENT_USER, ProgramKey(), values);
    EndProgram(0);
    ASSERT_TRUE(port.ended());
    // Read past the module, which would wait for the write itself.
    QSettings written(path(QStringLiteral("config/Lorvanta/lrvger.ini")), QSettings::IniFormat);
    EXPECT_EQ(written.value(QStringLiteral("Software/Lorvanta/lrvger/Value1999")).toString(),
              QStringLiteral("/folder/1999/"));
}

}  // namespace
}  // namespace lrv
