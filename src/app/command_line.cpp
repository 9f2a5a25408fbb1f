/*
 * Turns the command-line words into one Decision and builds the help and version texts. The option
 * table drives both decide() and helpText(), and Qt's own options are only recognised and stepped
 * over here, not carried out. decide() walks the arguments once, refusing at the first mistake,
 * and then settles which of help, version, an action or the windows wins. argumentText() and
 * argumentBytes() convert between raw argument bytes and QString so that bytes that are not UTF-8
 * come back unchanged.
 */
#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <optional>

#include "app/build_info.h"
#include "app/edition.h"

namespace lrv::cli {
namespace {

constexpr const char* kProgram = "lorvanta";

// Row order is the order of the help text. Only --classroom-init and --classroom-import take fixed
// values, and only --convert takes operands.
constexpr std::array kOptions{
    Option{"--help", "-h", Action::PrintHelp, 0, false, "", "show this help and end"},
    Option{"--version", nullptr, Action::PrintVersion, 0, false, "",
           "show the program's name, edition and version and end"},
    Option{"--convert", nullptr, Action::Convert, 0, true, "FILE...",
           "convert files of the earlier edition (subject files, virtual subject files, "
           "Users.dat, also one set aside as Users.unreadable-...) in place, one line per file, "
           "and end; exit code 1 when one could not be converted"},
    Option{"--classroom-init", nullptr, Action::ClassroomInit, 1, false, "CONNECTION",
           "create the classroom schema on the PostgreSQL server named by a libpq connection "
           "string or service=NAME, say what was done, and end"},
    Option{"--classroom-import", nullptr, Action::ClassroomImport, 2, false, "CONNECTION USERS.DAT",
           "bring the profiles and scores of a Users.dat into the classroom server (what is "
           "there already is left as it is) and end"},
};

// Qt's documented options, which QApplication takes off the command line when the windows open.
// Any other single-dash argument is a mistake. Qt reads "-name=value" for three of them only; for
// the rest it would leave the word unread (and "-platform=offscreen" would end in a crash without
// a display), so that form is refused.
enum class QtValue { None, Next, NextOrEquals };
struct QtOption {
    const char* name;  // without its dash
    QtValue value;
};
// A Next option swallows the following argument whatever it is, so "-platform --help" gives
// "--help" as the platform name and not as a request for help.
constexpr std::array kQtOptions{
    QtOption{"platform", QtValue::Next},
    QtOption{"platformpluginpath", QtValue::Next},
    QtOption{"platformtheme", QtValue::Next},
    QtOption{"plugin", QtValue::Next},
    QtOption{"qwindowgeometry", QtValue::Next},
    QtOption{"qwindowicon", QtValue::Next},
    QtOption{"qwindowtitle", QtValue::Next},
    QtOption{"session", QtValue::Next},
    QtOption{"display", QtValue::Next},
    QtOption{"geometry", QtValue::Next},
    QtOption{"style", QtValue::NextOrEquals},
    QtOption{"stylesheet", QtValue::NextOrEquals},
    QtOption{"qmljsdebugger", QtValue::NextOrEquals},
    QtOption{"reverse", QtValue::None},
    QtOption{"widgetcount", QtValue::None},
};

// The caller passes the part before any '=', so "-style=fusion" and "--style" both look up
// "style".
std::optional<QtOption> qtOption(const QString& name) {
    // Qt takes "--platform" as it takes "-platform".
    QString bare = name.startsWith(QLatin1String("--")) ? name.mid(2) : name.mid(1);
    for (const QtOption& option : kQtOptions) {
        if (bare == QLatin1String(option.name)) {
            return option;
        }
    }
    return std::nullopt;
}

// Matches exactly, so "--hel" or "--HELP" find nothing and end up refused as unknown.
const Option* find(std::span<const Option> table, const QString& name) {
    for (const Option& option : table) {
        if (name == QLatin1String(option.name) ||
            (option.alias != nullptr && name == QLatin1String(option.alias))) {
            return &option;
        }
    }
    return nullptr;
}

// For example "lorvanta: unknown option '--foo'; try 'lorvanta --help'", with exit code
// kUsageError (2).
Decision refuse(const QString& what) {
    Decision d;
    d.action = Action::Refuse;
    d.message = QStringLiteral("%1: %2; try '%1 --help'").arg(QLatin1String(kProgram), what);
    d.exitCode = kUsageError;
    return d;
}

QString quoted(const QString& s) {
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// `head` and then `words`, broken into lines of at most 79 characters that start under the
// words' first.
QString wrapped(const QString& head, const QString& words) {
    // The continuation indent is as wide as `head`, so wrapped lines start under the first word.
    constexpr qsizetype kWidth = 79;
    const QString indent(head.size(), QLatin1Char(' '));
    QString text = head;
    qsizetype line = head.size();
    bool first = true;
    for (const QString& word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The first word of a line is always placed even when it alone passes kWidth, so one very
        // long word makes an over-long line rather than an endless loop.
        if (!first && line + 1 + word.size() > kWidth) {
            text += QLatin1Char('\n') + indent;
            line = indent.size();
            first = true;
        }
        if (!first) {
            text += QLatin1Char(' ');
            ++line;
        }
        text += word;
        line += word.size();
        first = false;
    }
    return text + QLatin1Char('\n');
}

}  // namespace

std::span<const Option> options() {
    return kOptions;
}

// One pass over the arguments, where `i` also advances past the values an option consumes. After
// the loop the order of precedence is help, version, the chosen action, and then the windows.
Decision decide(const QStringList& arguments, std::span<const Option> table) {
    bool help = false;
    bool version = false;
    const Option* chosen = nullptr;  // the option of the action
    QStringList values;
    QStringList operands;
    QString qtGiven;  // the first Qt option, for a refusal beside an action
    bool platformChosen = false;
    bool optionsEnded = false;

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // After "--", a lone "-" and any word without a leading dash are operands. Whether an
        // operand is allowed is decided only after the loop, once the action is known.
        if (optionsEnded || argument == QLatin1String("-") ||
            !argument.startsWith(QLatin1Char('-'))) {
            operands << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // Only the first '=' splits the word, so "--convert=a=b" has the name "--convert" and the
        // inline value "a=b".
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? argument : argument.left(equals);
        std::optional<QString> inlineValue;
        if (equals >= 0) {
            inlineValue = argument.mid(equals + 1);
        }

        if (const Option* option = find(table, name)) {
            // This also refuses "--help=x" and "--version=x", before they can set their flags.
            if (inlineValue && option->values == 0 && !option->operands) {
                return refuse(QStringLiteral("option %1 takes no argument").arg(quoted(name)));
            }
            // Help and version may be repeated and never count as the chosen action, so they
            // combine with anything that is not a mistake.
            if (option->action == Action::PrintHelp) {
                help = true;
                continue;
            }
            if (option->action == Action::PrintVersion) {
                version = true;
                continue;
            }
            if (chosen == option) {
                return refuse(QStringLiteral("option %1 is given twice").arg(quoted(name)));
            }
            if (chosen != nullptr) {
                return refuse(QStringLiteral("options %1 and %2 cannot be used together")
                                  .arg(quoted(QLatin1String(chosen->name)), quoted(name)));
            }
            chosen = option;
            int wanted = option->values;
            // An inline value fills the first value slot when there is one: "--classroom-import=C
            // U.DAT" gives C from the '=' form and U.DAT from the next word. With no value slots,
            // as for --convert, it becomes an operand, so "--convert=a.lrv" converts a.lrv.
            if (inlineValue) {
                (wanted > 0 ? values : operands) << *inlineValue;
                wanted = std::max(0, wanted - 1);
            }
            // Values are read as they come, even when they start with a dash, and this runs before
            // "--" is seen.
            for (; wanted > 0; --wanted) {
                if (++i >= arguments.size()) {
                    return refuse(QStringLiteral("option %1 needs %2")
                                      .arg(quoted(name), QLatin1String(option->argumentHelp)));
                }
                values << arguments[i];
            }
            continue;
        }

        // Qt options are only checked for form and skipped here. Only the first one's name is
        // kept, for the refusal when an action is also given.
        if (const std::optional<QtOption> qt = qtOption(name)) {
            if (qt->value == QtValue::None && inlineValue) {
                return refuse(QStringLiteral("option %1 takes no argument").arg(quoted(name)));
            }
            if (qt->value == QtValue::Next && inlineValue) {
                return refuse(
                    QStringLiteral("option %1 takes its value as the next argument: %2")
                        .arg(quoted(name), quoted(name + QLatin1Char(' ') + *inlineValue)));
            }
            // The ++i here steps over the option's value so that it is not read as an argument of
            // its own. A NextOrEquals option given with '=' consumes nothing more.
            if (qt->value != QtValue::None && !inlineValue && ++i >= arguments.size()) {
                return refuse(QStringLiteral("option %1 needs a value").arg(quoted(name)));
            }
            if (qtGiven.isEmpty()) {
                qtGiven = name;
            }
            platformChosen = platformChosen || QLatin1String(qt->name) == QLatin1String("platform");
            continue;
        }
        return refuse(QStringLiteral("unknown option %1").arg(quoted(argument)));
    }

    Decision d;
    // Reached only when no mistake was found, so "--help --convert" prints help, while "--help
    // --bogus" is refused.
    if (help || version) {
        d.action = help ? Action::PrintHelp : Action::PrintVersion;
        return d;
    }
    // Plain operands without an action are refused. Otherwise the windows open, and Qt itself
    // reads its options from the real command line later.
    if (chosen == nullptr) {
        if (!operands.isEmpty()) {
            return refuse(QStringLiteral("unexpected argument %1").arg(quoted(operands.front())));
        }
        d.platformChosen = platformChosen;
        return d;
    }
    const QString name = QLatin1String(chosen->name);
    // Checked after the loop, so the refusal names the first Qt option even when the action came
    // after it.
    if (!qtGiven.isEmpty()) {
        return refuse(QStringLiteral("option %1 is for the windows and cannot be used with %2")
                          .arg(quoted(qtGiven), quoted(name)));
    }
    if (chosen->operands && operands.isEmpty()) {
        return refuse(QStringLiteral("option %1 needs %2")
                          .arg(quoted(name), QLatin1String(chosen->argumentHelp)));
    }
    if (!chosen->operands && !operands.isEmpty()) {
        return refuse(QStringLiteral("unexpected argument %1").arg(quoted(operands.front())));
    }
    d.action = chosen->action;
    // Values come before operands, which matches the Decision::arguments order, for example
    // CONNECTION then USERS.DAT.
    d.arguments = values + operands;
    return d;
}

// Each byte that cannot start or complete a well-formed UTF-8 sequence becomes one character
// U+DC00 plus that byte. Only bytes of 0x80 and above can fail this way, so the results stay
// within U+DC80..U+DCFF.
QString argumentText(const char* bytes) {
    QString text;
    const auto* at = reinterpret_cast<const unsigned char*>(bytes);
    while (*at != 0) {
        const unsigned char lead = *at;
        // The length of a well-formed sequence starting here (no overlong forms, no surrogates,
        // nothing past U+10FFFF), or 0.
        int length = lead < 0x80                    ? 1
                     : lead >= 0xC2 && lead <= 0xDF ? 2
                     : lead >= 0xE0 && lead <= 0xEF ? 3
                     : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                    : 0;
        // The second byte's range also rules out overlong forms after E0 and F0, surrogates after
        // ED and code points past U+10FFFF after F4. Later bytes must be continuation bytes from
        // 0x80 to 0xBF.
        const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
        for (int i = 1; i < length; ++i) {
            const unsigned char next = at[i];
            if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
                length = 0;
                break;
            }
        }
        // Only the lead byte is escaped, and decoding restarts at the very next byte: bytes E9 78
        // give U+DCE9 and then 'x'.
        if (length == 0) {
            text += QChar(static_cast<char16_t>(0xDC00 + lead));
            ++at;
            continue;
        }
        text += QString::fromUtf8(reinterpret_cast<const char*>(at), length);
        at += length;
    }
    return text;
}

// The inverse of argumentText(): an unpaired U+DC80..U+DCFF character gives back its single byte,
// and everything else is encoded as UTF-8, with a surrogate pair encoded as a whole.
QByteArray argumentBytes(const QString& text) {
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        const bool paired =
            QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        // A low surrogate that belongs to a pair is never looked at on its own, because the pair
        // case steps `i` past it.
        if (!paired && unit >= 0xDC80 && unit <= 0xDCFF) {
            bytes += static_cast<char>(unit - 0xDC00);
            continue;
        }
        bytes += text.mid(i, paired ? 2 : 1).toUtf8();
        i += paired ? 1 : 0;
    }
    return bytes;
}

// Options with values or operands also get a usage line of their own, using the same argumentHelp
// as the "needs ..." refusals.
QString helpText(std::span<const Option> table) {
    const QString program = QLatin1String(kProgram);
    QString text = QStringLiteral("Usage: %1 [OPTION]...\n").arg(program);
    for (const Option& option : table) {
        if (option.values > 0 || option.operands) {
            text +=
                QStringLiteral("  or:  %1 %2 %3\n")
                    .arg(program, QLatin1String(option.name), QLatin1String(option.argumentHelp));
        }
    }
    text += QStringLiteral("Without options it opens the main menu of the course.\n\nOptions:\n");
    for (const Option& option : table) {
        // Without an alias the four spaces take the place of "-h, ", so the long names of all rows
        // line up.
        QString names = option.alias != nullptr
                            ? QStringLiteral("%1, %2").arg(QLatin1String(option.alias),
                                                           QLatin1String(option.name))
                            : QStringLiteral("    ") + QLatin1String(option.name);
        if (*option.argumentHelp != '\0') {
            names += QLatin1Char(' ') + QLatin1String(option.argumentHelp);
        }
        // The names are padded to 22 characters, so every description starts at column 26 unless
        // the names are longer than that.
        text += wrapped(QStringLiteral("  %1  ").arg(names, -22), QLatin1String(option.help));
    }
    text += QStringLiteral(
        "\nThe windows take Qt's own options too: -platform NAME, -style NAME, ...\n"
        "'--' ends the options.\n");
    return text;
}

// A code missing from the edition table still prints, with the generic title "Lorvanta" in place
// of an edition title.
QString versionText() {
    const QString code = thisProgramCode();
    const std::optional<Edition> edition = findEdition(code);
    const QString title = edition ? edition->productTitle : QStringLiteral("Lorvanta");
    return QStringLiteral("%1 (%2, edition %3) %4.%5.%6\n%7\n")
        .arg(QLatin1String(kProgram), title, code)
        .arg(build::kVersionMajor)
        .arg(build::kVersionMinor)
        .arg(build::kVersionRevision)
        .arg(QLatin1String(build::kLegalNotice));
}

}  // namespace lrv::cli
