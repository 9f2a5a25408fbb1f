#pragma once
// The program's command line: a table of options and one pure function that turns the arguments
// into what the program does, so that main() only carries it out. A mistake is refused before
// anything else happens (no window, no display needed), the way Linux programs do it.

#include <QString>
#include <QStringList>
#include <span>

namespace lrv::cli {

enum class Action {
    RunProgram,       // the windows; Qt's own options may come along
    PrintHelp,        // exit 0
    PrintVersion,     // exit 0
    Convert,          // --convert FILE...
    ClassroomInit,    // --classroom-init CONNECTION
    ClassroomImport,  // --classroom-import CONNECTION USERS.DAT
    Refuse,           // a mistake: one line on stderr, exit kUsageError
};

inline constexpr int kUsageError = 2;

struct Option {
    const char* name;   // "--convert"
    const char* alias;  // "-h", or nullptr
    Action action;
    int values;     // arguments taken right after it ("--name VALUE", or "--name=VALUE" for the
                    // first), whatever they look like
    bool operands;  // it takes the arguments that are not options, at least one
    const char* argumentHelp;  // "FILE..." in the help and in "needs ..."
    const char* help;
};

// The program's options in the order the help lists them. A new option is a row here and a case
// in main().
std::span<const Option> options();

struct Decision {
    Action action = Action::RunProgram;
    QStringList arguments;        // the option's values, then its operands, in order
    QString message;              // for Refuse: the line for stderr, without its line break
    int exitCode = 0;             // for PrintHelp, PrintVersion and Refuse
    bool platformChosen = false;  // Qt's -platform was given: no display is needed
};

// `arguments` are argv[1..]. Options may come anywhere; "--" ends them. Help wins over the
// version, both over an action; the first mistake in order is the one refused.
Decision decide(const QStringList& arguments, std::span<const Option> table = options());

// An argument as text, and back. Bytes that are not UTF-8 (a file name from another system)
// are each kept as a lone surrogate U+DC80..U+DCFF, so that argumentBytes gives back exactly the
// bytes of the command line and the file they name can be opened.
QString argumentText(const char* bytes);
QByteArray argumentBytes(const QString& text);

QString helpText(std::span<const Option> table = options());  // for stdout, ends with a newline
QString versionText();  // the program, its edition and version; ends with a newline

}  // namespace lrv::cli
