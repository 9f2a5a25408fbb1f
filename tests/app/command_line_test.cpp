// The command line as one table of cases: what the program does for each, and the one line it
// refuses a mistake with.

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "app/build_info.h"
#include "app/command_line.h"
#include "app/edition.h"

namespace lrv::cli {
namespace {

// One row of a table: the arguments given, the action and values the decision must carry, and the
// one-line message, which stays empty unless the line is refused. platform is set only for rows
// that must report platformChosen.
struct Case {
    QStringList arguments;
    Action action;
    QStringList values;  // the decision's arguments
    const char* message = "";
    bool platform = false;
};

// Gives each action a name so that a failing EXPECT_STREQ prints "Convert" rather than a bare
// number. The "?" after the switch is reached only by a value outside the listed cases.
const char* nameOf(Action action) {
    switch (action) {
        case Action::RunProgram:
            return "RunProgram";
        case Action::PrintHelp:
            return "PrintHelp";
        case Action::PrintVersion:
            return "PrintVersion";
        case Action::Convert:
            return "Convert";
        case Action::ClassroomInit:
            return "ClassroomInit";
        case Action::ClassroomImport:
            return "ClassroomImport";
        case Action::Refuse:
            return "Refuse";
    }
    return "?";
}

// Compares every part of a decision with its row. The scoped trace puts the joined arguments
// before any failure, so a failing row is found by its command line. The exit code is not kept in
// the table but derived: 2 for Refuse and 0 for every other action.
void check(const Case& c, const Decision& d) {
    SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
    EXPECT_STREQ(nameOf(d.action), nameOf(c.action));
    EXPECT_EQ(d.arguments, c.values);
    EXPECT_EQ(d.message.toStdString(), c.message);
    EXPECT_EQ(d.exitCode, c.action == Action::Refuse ? 2 : 0);
    EXPECT_EQ(d.platformChosen, c.platform);
}

using L = QStringList;

TEST(CommandLine, EachLineDecidesWhatTheProgramDoes) {
    // The rows fix how a line is ranked. An unknown option is refused even after --help. Help wins
    // over --version and over a complete --convert. --convert gathers file names from both sides
    // of itself. Qt's options leave the action at RunProgram, and only -platform and --platform
    // set platform to true. With "=", the rows accept -style, -stylesheet and -qmljsdebugger and
    // refuse -platform, --platform and -qwindowtitle.
    const Case cases[] = {
        {{}, Action::RunProgram, {}},
        {{"--help"}, Action::PrintHelp, {}},
        {{"-h"}, Action::PrintHelp, {}},
        {{"--version"}, Action::PrintVersion, {}},
        {{"--version", "--help"}, Action::PrintHelp, {}},
        {{"--convert", "a.ger", "--help"}, Action::PrintHelp, {}},
        {{"--convert", "a.ger", "Users.dat"}, Action::Convert, L{"a.ger", "Users.dat"}},
        {{"a.ger", "--convert", "b.vger"}, Action::Convert, L{"a.ger", "b.vger"}},
        {{"--convert=a.ger", "b.ger"}, Action::Convert, L{"a.ger", "b.ger"}},
        // After "--" a name that looks like an option is a file; "-" is a name too.
        {{"--convert", "--", "--odd.ger", "-"}, Action::Convert, L{"--odd.ger", "-"}},
        // The classroom commands take their values, whatever they look like.
        {{"--classroom-init", "service=school"}, Action::ClassroomInit, L{"service=school"}},
        {{"--classroom-import", "host=a dbname=b", "Users.dat"},
         Action::ClassroomImport,
         L{"host=a dbname=b", "Users.dat"}},
        // Qt's own options go on to the windows.
        {{"-platform", "offscreen"}, Action::RunProgram, {}, "", true},
        {{"--platform", "offscreen", "-reverse"}, Action::RunProgram, {}, "", true},
        {{"-style=fusion", "-stylesheet", "a.qss", "-qwindowtitle", "T"}, Action::RunProgram, {}},
        // "=" only where Qt reads it.
        {{"--style=fusion", "-stylesheet=a.qss", "-qmljsdebugger=port:1"}, Action::RunProgram, {}},
        // Mistakes, refused with one line.
        {{"--x"}, Action::Refuse, {}, "lorvanta: unknown option '--x'; try 'lorvanta --help'"},
        {{"--help", "--x"},
         Action::Refuse,
         {},
         "lorvanta: unknown option '--x'; try 'lorvanta --help'"},
        {{"-x"}, Action::Refuse, {}, "lorvanta: unknown option '-x'; try 'lorvanta --help'"},
        {{"--Convert", "a.ger"},
         Action::Refuse,
         {},
         "lorvanta: unknown option '--Convert'; try 'lorvanta --help'"},
        {{"--convert"},
         Action::Refuse,
         {},
         "lorvanta: option '--convert' needs FILE...; try 'lorvanta --help'"},
        {{"--convert", "--"},
         Action::Refuse,
         {},
         "lorvanta: option '--convert' needs FILE...; try 'lorvanta --help'"},
        {{"--convert", "a.ger", "--convert", "b.ger"},
         Action::Refuse,
         {},
         "lorvanta: option '--convert' is given twice; try 'lorvanta --help'"},
        {{"--help=all"},
         Action::Refuse,
         {},
         "lorvanta: option '--help' takes no argument; try 'lorvanta --help'"},
        {{"Users.dat"},
         Action::Refuse,
         {},
         "lorvanta: unexpected argument 'Users.dat'; try 'lorvanta --help'"},
        {{"--", "--help"},
         Action::Refuse,
         {},
         "lorvanta: unexpected argument '--help'; try 'lorvanta --help'"},
        {{"-platform"},
         Action::Refuse,
         {},
         "lorvanta: option '-platform' needs a value; try 'lorvanta --help'"},
        // Qt would not read these: "-platform=offscreen" would crash without a display.
        {{"-platform=offscreen"},
         Action::Refuse,
         {},
         "lorvanta: option '-platform' takes its value as the next argument: "
         "'-platform offscreen'; try 'lorvanta --help'"},
        {{"--platform=offscreen"},
         Action::Refuse,
         {},
         "lorvanta: option '--platform' takes its value as the next argument: "
         "'--platform offscreen'; try 'lorvanta --help'"},
        {{"-qwindowtitle=T", "-platform", "offscreen"},
         Action::Refuse,
         {},
         "lorvanta: option '-qwindowtitle' takes its value as the next argument: "
         "'-qwindowtitle T'; try 'lorvanta --help'"},
        {{"-reverse=1"},
         Action::Refuse,
         {},
         "lorvanta: option '-reverse' takes no argument; try 'lorvanta --help'"},
        {{"-platform", "offscreen", "--convert", "a.ger"},
         Action::Refuse,
         {},
         "lorvanta: option '-platform' is for the windows and cannot be used with '--convert'; "
         "try 'lorvanta --help'"},
    };
    // Each row is decided against the program's own options, the one-argument form of decide.
    for (const Case& c : cases) {
        check(c, decide(c.arguments));
    }
}

// Options of a fixed number of values (as "--init CONNECTION"), and two actions at once.
TEST(CommandLine, OptionsWithValuesTakeThemWhateverTheyLookLike) {
    // A table of its own, handed to decide in place of the program's options. The fourth field is
    // the fixed count of values, the fifth marks an open list such as FILE..., and the sixth is
    // the text the "needs" message prints. --init and --import reuse existing actions only so that
    // the two can be told apart in the results.
    const Option table[] = {
        {"--help", "-h", Action::PrintHelp, 0, false, "", "help"},
        {"--init", nullptr, Action::Convert, 1, false, "CONNECTION", "init"},
        {"--import", nullptr, Action::RunProgram, 2, false, "CONNECTION USERS", "import"},
        {"--convert", nullptr, Action::Convert, 0, true, "FILE...", "convert"},
    };
    // A fixed count takes exactly that many following arguments, even one that looks like an
    // option, as "--help" does here. A value after "=" counts as the first of them, so
    // "--import=db Users.dat" still gives two values. Too few values gives the "needs" message.
    // One more is an unexpected argument. Two options with actions are refused together.
    const Case cases[] = {
        {{"--init", "db=1"}, Action::Convert, L{"db=1"}},
        {{"--init=db"}, Action::Convert, L{"db"}},
        {{"--init", "--help"}, Action::Convert, L{"--help"}},
        {{"--import", "db", "Users.dat"}, Action::RunProgram, L{"db", "Users.dat"}},
        {{"--import=db", "Users.dat"}, Action::RunProgram, L{"db", "Users.dat"}},
        {{"--init"},
         Action::Refuse,
         {},
         "lorvanta: option '--init' needs CONNECTION; try 'lorvanta --help'"},
        {{"--import", "db"},
         Action::Refuse,
         {},
         "lorvanta: option '--import' needs CONNECTION USERS; try 'lorvanta --help'"},
        {{"--init", "db", "extra"},
         Action::Refuse,
         {},
         "lorvanta: unexpected argument 'extra'; try 'lorvanta --help'"},
        {{"--init", "db", "--convert", "a.ger"},
         Action::Refuse,
         {},
         "lorvanta: options '--init' and '--convert' cannot be used together; try 'lorvanta "
         "--help'"},
    };
    // The same check applies, so these rows also expect exit code 0 or 2 and platform false.
    for (const Case& c : cases) {
        check(c, decide(c.arguments, table));
    }
}

// The help must name every option and alias in options(), show the convert usage line and keep
// each line within 79 characters. The version must read "lorvanta (TITLE, edition CODE)
// MAJOR.MINOR.REVISION" and end that number with a newline. The checks below pin down each of
// those pieces.
TEST(CommandLine, TheHelpListsEveryOptionAndTheVersionNamesTheEdition) {
    const QString help = helpText();
    for (const Option& option : options()) {
        EXPECT_TRUE(help.contains(QLatin1String(option.name))) << option.name;
        if (option.alias != nullptr) {
            EXPECT_TRUE(help.contains(QLatin1String(option.alias))) << option.alias;
        }
    }
    EXPECT_TRUE(help.contains(QStringLiteral("or:  lorvanta --convert FILE...\n")));
    EXPECT_TRUE(help.contains(QStringLiteral("      --convert FILE...")));
    // Splitting on '\n' also yields the empty piece after a final newline, which passes the limit
    // trivially.
    for (const QString& line : help.split(QLatin1Char('\n'))) {
        EXPECT_LE(line.size(), 79) << line.toStdString();
    }

    const QString version = versionText();
    const QString number = QStringLiteral("%1.%2.%3")
                               .arg(build::kVersionMajor)
                               .arg(build::kVersionMinor)
                               .arg(build::kVersionRevision);
    EXPECT_TRUE(version.startsWith(QStringLiteral("lorvanta (")));
    // ASSERT stops the test here when the configured code names no edition, since edition-> is
    // read from the optional on the next lines.
    const std::optional<Edition> edition = findEdition(thisProgramCode());
    ASSERT_TRUE(edition.has_value());
    EXPECT_TRUE(
        version.contains(QStringLiteral("(%1, edition %2)")
                             .arg(edition->productTitle, thisProgramCode())))
        << version.toStdString();
    EXPECT_TRUE(version.contains(QStringLiteral(") ") + number + QLatin1Char('\n')))
        << version.toStdString();
}

}  // namespace
}  // namespace lrv::cli
