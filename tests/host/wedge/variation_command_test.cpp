// A variation's command line: its name in file paths, its settings as
// --set options, and the words as a shell hands them back.

#include <gtest/gtest.h>

#include <cstdio>

#include "host/wedge/shell_words.h"
#include "host/wedge/variation_command.h"
#include "host/wedge/variation_name.h"
#include "host/wedge/wedge_list.h"
#include "host/wedge/wedge_path.h"

namespace {

TEST(VariationName, KeepsTheSafeCharactersAndReplacesTheRest)
{
    // Equals signs, commas, dots, digits and minus signs pass through, so a name made of plain
    // settings is unchanged.
    EXPECT_EQ(fileSafeName("unawareness=0.5,delay=3"), "unawareness=0.5,delay=3");
    EXPECT_EQ(fileSafeName("unit force=-1e-05"), "unit_force=-1e-05");
    EXPECT_EQ(fileSafeName("a/b=1,\"c\"='d'"), "a_b=1,_c_=_d_");
    // A leading dot or dash is kept, with an underscore put before it; otherwise the name could
    // read as a parent folder or as an option.
    EXPECT_EQ(fileSafeName("..=1"), "_..=1");
    EXPECT_EQ(fileSafeName("-x=1"), "_-x=1");
    // Replacement goes byte by byte: the accented letter is two bytes in UTF-8 and becomes two
    // underscores.
    EXPECT_EQ(fileSafeName("caf\xc3\xa9=1"), "caf__=1");
}

TEST(WedgePath, ReplacesEveryPlaceholder)
{
    EXPECT_TRUE(holdsWedge("out/{wedge}.gif"));
    EXPECT_FALSE(holdsWedge("out/{wedge.gif"));
    EXPECT_EQ(withWedge("out/{wedge}/{wedge}.png", "a=1"), "out/a=1/a=1.png");
    EXPECT_EQ(withWedge("plain.png", "a=1"), "plain.png");
    EXPECT_EQ(withWedge("{wedge}", "a=1"), "a=1");
}

TEST(VariationCommand, SubstitutesTheNameAndAddsTheSettings)
{
    Variation variation;
    variation.name = "unit_force=2,delay=0.5";
    variation.settings = {{"unit force", 2, "2"}, {"delay", 0.5, "0.5"}};
    // The placeholder takes the variation's name, with its underscore, while --set keeps the
    // label's real space. Each setting adds two words at the end, in the order of the settings.
    const std::vector<std::string> command = variationCommand(
        {"/bin/modeler-host", "--demo", "--gif", "/o/{wedge}.gif", "--frames", "0-9"}, variation);
    const std::vector<std::string> expected = {
        "/bin/modeler-host", "--demo", "--gif",    "/o/unit_force=2,delay=0.5.gif", "--frames", "0-9", "--set",
        "unit force=2",      "--set",  "delay=0.5"};
    EXPECT_EQ(command, expected);
}

// What /bin/sh makes of each line of a wedge list: the very words written.
TEST(WedgeList, EachLineReadsBackThroughAShellAsItsWords)
{
    const std::vector<std::vector<std::string>> commands = {
        {"printf", "[%s]", "plain", "two words", "it's", "$HOME", "`x`", "a\"b", "back\\slash", "", "*"},
        {"printf", "[%s]", "--set", "unit force=-0.5", "tab\there"},
    };
    const std::string list = wedgeListText(commands);
    std::size_t start = 0;
    for (const std::vector<std::string>& words : commands) {
        const std::size_t end = list.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = list.substr(start, end - start);
        start = end + 1;
        // popen already runs a shell, which strips the quoting added here and hands the untouched
        // line to the inner /bin/sh, the one under test.
        FILE* shell = popen(("/bin/sh -c " + shellQuoted(line)).c_str(), "r");
        ASSERT_NE(shell, nullptr);
        std::string out;
        char buffer[256];
        for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, shell)) > 0;) {
            out.append(buffer, got);
        }
        EXPECT_EQ(pclose(shell), 0);
        std::string want;
        // The first two words are printf and its format. printf repeats the format for each
        // further argument, so every word comes out in its own brackets and an empty one shows as
        // [].
        for (std::size_t k = 2; k < words.size(); ++k) {
            want += "[" + words[k] + "]";
        }
        EXPECT_EQ(out, want) << line;
    }
    // The list ends with the last command's newline, with nothing after it.
    EXPECT_EQ(start, list.size());
}

}  // namespace
