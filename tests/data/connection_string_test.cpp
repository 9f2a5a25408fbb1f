/*
 * Checks the connection string helpers. makeConnectionString and Subject_Connection_String build a
 * fixed-form text from a path and a password, and parseConnectionString must return the same
 * provider, path and password from that text whatever characters the path holds. Hand-written
 * texts with a doubled key, a quote left open, text after a closing quote, a missing key or an
 * empty value must throw DbError. The error's text must not carry the password.
 */
#include <gtest/gtest.h>

#include "data/connection_string.h"
#include "data/db_error.h"

namespace lrv::data {
namespace {

// The expected texts pin the key order and the closing semicolon. Subject_Connection_String takes
// only a path and supplies the subject password itself.
TEST(ConnectionString, MadeInTheFixedForm) {
    EXPECT_EQ(makeConnectionString("/home/a/Users.dat", kTemplatePassword),
              "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/home/a/Users.dat;Jet OLEDB:Database "
              "Password=qzt6148;");
    EXPECT_EQ(Subject_Connection_String("/s/Basics.ger"),
              "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/s/Basics.ger;Jet OLEDB:Database "
              "Password=marovelk6148;");
}

// Blanks, semicolons, equals signs and non-ASCII letters in a path must survive the round trip
// unchanged. The provider must come back as well.
TEST(ConnectionString, ParsesWhatIsMadeEvenForOddPaths) {
    const char* paths[] = {"/a/b.tpl", "/with space/x.dat", "/semi;colon/x;y.ger", "/ümlaut/ä.vger",
                           "/a=b/c.cfg"};
    for (const char* path : paths) {
        ConnectionString parsed = parseConnectionString(makeConnectionString(path, "pw"));
        EXPECT_EQ(parsed.dataSource, path);
        EXPECT_EQ(parsed.password, "pw");
        EXPECT_EQ(parsed.provider, "Microsoft.Jet.OLEDB.4.0");
    }
}

// A folder may be named anything: the file opened and the password used stay the ones asked for.
TEST(ConnectionString, AFolderNameCannotChangeTheFileOrThePassword) {
    struct Case {
        std::string path;
        std::string password;
    };
    // Each path embeds text that, pasted without quoting, would add a second Data Source, Password
    // or Provider key. One path ends with a blank that must not be trimmed. The last case also
    // puts a semicolon and quotes in the password.
    const Case cases[] = {
        {"/u/a;Data Source=/elsewhere;b/Users.dat", kTemplatePassword},
        {"/u/x;Jet OLEDB:Database Password=guess/Users.dat", kTemplatePassword},
        {"/u/x;Jet OLEDB:Database Password=guess;/Users.dat", "pw"},
        {"/u/\"quoted\";Provider=Other/s.ger", kSubjectPassword},
        {"/u/ends with blank /s.ger ", kSubjectPassword},
        {"/u/'single';x=y/s.ger", "p;w\"d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const ConnectionString parsed =
            parseConnectionString(makeConnectionString(c.path, c.password));
        EXPECT_EQ(parsed.dataSource, c.path);
        EXPECT_EQ(parsed.password, c.password);
        EXPECT_EQ(parsed.provider, kProviderName);
    }
    // Written by hand without quotes, such a text is refused rather than read one way or another.
    EXPECT_THROW(parseConnectionString("Provider=P;Data Source=/u/a;Data Source=/elsewhere;b/U.dat;"
                                       "Jet OLEDB:Database Password=p;"),
                 DbError);
    // A quote opened and never closed.
    EXPECT_THROW(parseConnectionString("Data Source=\"/u/a.dat;Jet OLEDB:Database Password=p;"),
                 DbError);
    // Text between the closing quote and the semicolon.
    EXPECT_THROW(parseConnectionString("Data Source=\"/u/a.dat\"x;"), DbError);
}

// Keys match in any case, and the last pair needs no semicolon.
TEST(ConnectionString, KeysWithoutRegardToCaseAndWithoutClosingSemicolon) {
    ConnectionString parsed =
        parseConnectionString("provider=X;DATA SOURCE=/f.dat;jet oledb:database password=p");
    EXPECT_EQ(parsed.provider, "X");
    EXPECT_EQ(parsed.dataSource, "/f.dat");
    EXPECT_EQ(parsed.password, "p");
}

TEST(ConnectionString, MalformedTextsThrow) {
    // An empty text, a lone semicolon, a text without Data Source, a part with no equals sign and
    // an empty Data Source value must all throw.
    const char* texts[] = {"", ";", "Provider=Microsoft.Jet.OLEDB.4.0;",
                           "nonsense;Data Source=/a.dat;",
                           "Data Source=;Jet OLEDB:Database Password=x;"};
    for (const char* text : texts) {
        EXPECT_THROW(parseConnectionString(text), DbError) << text;
    }
}

TEST(ConnectionString, ErrorDoesNotShowThePassword) {
    try {
        parseConnectionString("junk;Jet OLEDB:Database Password=secret;");
        FAIL() << "no error";
    } catch (const DbError& error) {
        // what() must equal description(), so checking description covers both texts.
        EXPECT_EQ(std::string(error.what()), error.description());
        EXPECT_EQ(error.description().find("secret"), std::string::npos);
    }
}

}  // namespace
}  // namespace lrv::data
