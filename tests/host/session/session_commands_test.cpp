#include "host/session/session_commands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/session/session_parser.h"
#include "tests/support/temp_dir.h"

namespace {

// The usages docs/session-language.md's command list shows, in its order:
// the lines of the block under "## Commands" that a usage starts, two
// blanks in, each up to the gap before its help.
std::vector<std::string> documentedUsages(const std::string& doc)
{
    const std::size_t section = doc.find("\n## Commands\n");
    const std::size_t open = doc.find("\n```\n", section);
    const std::size_t close = doc.find("\n```\n", open + 1);
    if (section == std::string::npos || open == std::string::npos || close == std::string::npos) {
        return {};
    }
    std::vector<std::string> usages;
    std::size_t at = open + 5;
    while (at < close) {
        const std::size_t end = doc.find('\n', at);
        const std::string line = doc.substr(at, end - at);
        if (line.size() > 2 && line.compare(0, 2, "  ") == 0 && line[2] != ' ') {
            usages.push_back(line.substr(2, line.find("  ", 2) - 2));
        }
        at = end + 1;
    }
    return usages;
}

// The page lists the table: every form of every verb, in the table's order,
// and no command the table lacks.
TEST(SessionCommands, TheLanguagePageListsEveryFormOfEveryVerb)
{
    const std::string doc = readTextFile(SESSION_LANGUAGE_DOC);
    ASSERT_FALSE(doc.empty()) << SESSION_LANGUAGE_DOC;
    std::vector<std::string> usages;
    for (const SessionCommandRow& row : sessionCommands()) {
        ASSERT_FALSE(row.forms.empty()) << row.verb << " has no form for --help";
        for (const CommandForm& form : row.forms) {
            EXPECT_EQ(std::string(form.usage).rfind(row.verb, 0), 0u) << form.usage << " is not a " << row.verb;
            usages.push_back(form.usage);
        }
    }
    EXPECT_EQ(documentedUsages(doc), usages) << SESSION_LANGUAGE_DOC << "'s command list differs from the table's";
}

// Each row writes back what it reads: the recorder's lines parse to the
// commands they were written from. The lines are in the written form
// (labels quoted, numbers in their fewest digits), so each must come back
// as it stands; every row that makes commands needs one here.
TEST(SessionCommands, EachCommandIsWrittenBackAsItReads)
{
    const std::vector<std::string> lines = {
        "set \"start(X)\" 1.5",
        "set 19 -4",
        "set \"15\" 1e-320",
        "press \"save\"",
        "release 26",
        "click \"read \\\"file\\\"\"",
        "edit 10",
        "play",
        "play 120",
        "play 2.5s",
        "pause",
        "rewind",
        "seek 0",
        "seek 120",
        "camera fit",
        "camera 10 -20.5 30",
        "camera -90 0 12 1 2.5 -3",
        "camera 1 2 3 over 12",
        "camera fit over 2.5s",
        "camera 10 20 30 0 0 -1 over 0.1s",
        "camera 1 2 3 over 12 ease",
        "camera fit over 2.5s ease",
        "caption \"past the edge: hovering\"",
        "caption \"say \\\"hi\\\" 100%\" for 30",
        "caption \"off\" for 1.5s",
        "caption off",
    };
    std::set<std::string> covered;
    for (const std::string& line : lines) {
        Session session;
        std::string error;
        ASSERT_TRUE(parseSession(line + "\n", "t", &session, &error)) << error;
        ASSERT_EQ(session.commands.size(), 1u) << line;
        EXPECT_EQ(commandLine(session.commands[0]), line);
        covered.insert(sessionCommandRow(session.commands[0].kind).verb);
    }
    for (const SessionCommandRow& row : sessionCommands()) {
        EXPECT_TRUE(!row.kind || covered.count(row.verb) == 1) << "no line here writes back " << row.verb;
        EXPECT_EQ(row.kind.has_value(), row.steps != nullptr && row.record != nullptr)
            << row.verb << ": a row that makes commands plays and writes them";
    }
}

TEST(SessionCommands, TheFileLinesOfAFileAreWrittenBackAsTheyRead)
{
    const std::string text = "file notes.txt\n"
                             "file \"two words#.txt\" \"a \\\"quoted\\\" \\\\ line\"\n"
                             "file \"two words#.txt\" \"\"\n"
                             "file \"two words#.txt\" \"  last \"\n";
    Session session;
    std::string error;
    ASSERT_TRUE(parseSession(text, "t", &session, &error)) << error;
    std::string written;
    for (const SessionFile& file : session.files) {
        for (const std::string& line : fileLines(file)) {
            written += line + "\n";
        }
    }
    EXPECT_EQ(written, text);
}

}  // namespace
