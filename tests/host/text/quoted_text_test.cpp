#include "host/text/quoted_text.h"

#include <gtest/gtest.h>

#include <string>

#include "host/session/session.h"
#include "host/session/session_parser.h"

namespace {

TEST(QuotedText, QuotesAndEscapesAsTheSessionLanguageDoes)
{
    const struct {
        std::string text;
        std::string quoted;  // quotedText
        std::string shown;   // shownQuoted
    } cases[] = {
        {"start(X)", "\"start(X)\"", "\"start(X)\""},
        {"", "\"\"", "\"\""},
        {"read file", "\"read file\"", "\"read file\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\"", "\"say \\\"hi\\\"\""},
        {"a\\b", "\"a\\\\b\"", "\"a\\\\b\""},
        {"# not a comment", "\"# not a comment\"", "\"# not a comment\""},
        {"gr\xC3\xBC\xC3\x9F", "\"gr\xC3\xBC\xC3\x9F\"", "\"gr\xC3\xBC\xC3\x9F\""},  // UTF-8 shows as it is
        // A byte that would not print: exact in a recording, \xNN in a
        // message, apart from a label's own backslash (\\x01).
        {"tab\there", "\"tab\there\"", "\"tab\\x09here\""},
        {"\\x01\x01", "\"\\\\x01\x01\"", "\"\\\\x01\\x01\""},
        {"\xFF", "\"\xFF\"", "\"\\xFF\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quotedText(c.text), c.quoted) << c.shown;
        EXPECT_EQ(shownQuoted(c.text), c.shown) << c.shown;
    }
}

// A label quoted in a message, pasted into a session, names that label; a
// recorded file line reads back byte for byte.
TEST(QuotedText, ReadsBackThroughTheSessionParser)
{
    for (const std::string label : {"start(X)", "read file", "say \"hi\"", "a\\b", "\\", "\"", "x # y", "",
                                    "gr\xC3\xBC\xC3\x9F", "ends with \\"}) {
        Session session;
        std::string error;
        ASSERT_TRUE(parseSession("press " + shownQuoted(label) + "\n", "t", &session, &error)) << error;
        ASSERT_EQ(session.commands.size(), 1u);
        EXPECT_FALSE(session.commands[0].control.byId);
        EXPECT_EQ(session.commands[0].control.label, label);
    }
    const std::string line = "tab\there, \x01, \xFF and \"quotes\" \\ kept";
    Session session;
    std::string error;
    ASSERT_TRUE(parseSession("file f " + quotedText(line) + "\n", "t", &session, &error)) << error;
    ASSERT_EQ(session.files.size(), 1u);
    EXPECT_EQ(session.files[0].text, line + "\n");
}

}  // namespace
