/*
 * Holds the host's command line to its contract: which argument lists become which HostOptions,
 * the exact message a refused list gives, and the agreement of the help text and two documents
 * with the option and command tables. The parsing tests go through one helper that supplies the
 * program name, then read the filled options or the error string. The documentation tests never
 * parse arguments; they take text from usageText() or sessionLanguageHelp(), or rows from
 * hostOptionRows(), and search or compare the files named by HOST_DOC and SESSION_LANGUAGE_DOC.
 * The tests share no state, so their order does not matter. Changing an option's wording, default
 * or range usually means changing the manual as well as the expectations here.
 */
#include "host/app/command_line.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "host/options/option_row.h"
#include "host/session/session_commands.h"
#include "host/session/session_language.h"
#include "tests/support/temp_dir.h"

namespace {

// Takes the arguments by value, because it adds to the list and the parameterized test passes one
// it may not alter. No null pointer follows the last argument, unlike in main's argv, so the count
// is the bound.
bool parse(std::vector<const char*> args, HostOptions* options, std::string* error)
{
    // Stands in for argv[0]; without it the first real argument would sit in the program name's
    // place.
    args.insert(args.begin(), "modeler-host");
    return parseCommandLine(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(CommandLine, DefaultsAreTheDocumentedOnes)
{
    HostOptions o;
    std::string error;
    // An assertion rather than an expectation: the fields below say nothing useful if the parse
    // failed.
    ASSERT_TRUE(parse({}, &o, &error)) << error;
    EXPECT_EQ(o.mode, HostOptions::Mode::Automatic);
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 480);
    EXPECT_DOUBLE_EQ(o.step, 1.0 / 60.0);
    EXPECT_EQ(o.outputs.gifEvery, 2);
    EXPECT_EQ(o.outputs.sheetCount, 12);
    EXPECT_EQ(o.samples, 4);
    EXPECT_FALSE(o.sizeGiven) << "a window then opens at its own default size";
    EXPECT_TRUE(o.plugin.empty());
}

// Mixes both spellings in one call, with the plug-in as the bare argument at the end, so a value
// wrongly consumed or left over would shift what follows it.
TEST(CommandLine, TakesValuesSeparateOrAfterEquals)
{
    HostOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--headless", "--size", "320x200", "--gif=a.gif", "--step", "0.02", "--sheet-count=6", "--trace",
                       "t.csv", "my.so"},
                      &o, &error))
        << error;
    EXPECT_EQ(o.mode, HostOptions::Mode::Headless);
    EXPECT_EQ(o.width, 320);
    EXPECT_EQ(o.height, 200);
    // Tells an explicit --size from the default, which width and height alone cannot do when
    // someone asks for 640x480.
    EXPECT_TRUE(o.sizeGiven);
    EXPECT_EQ(o.outputs.gif, "a.gif");
    EXPECT_DOUBLE_EQ(o.step, 0.02);
    EXPECT_EQ(o.outputs.sheetCount, 6);
    EXPECT_EQ(o.outputs.trace, "t.csv");
    EXPECT_EQ(o.plugin, "my.so");
}

// One refused command line: the arguments without the program name, and the complete message
// expected for them.
struct BadArguments {
    std::vector<const char*> args;
    const char* expected;
};

// Carries no state of its own; it only binds the parameter type, so each row of the table below
// runs as a separate test.
class CommandLineError : public ::testing::TestWithParam<BadArguments> {};

TEST_P(CommandLineError, SaysWhatIsWrong)
{
    HostOptions o;
    std::string error;
    EXPECT_FALSE(parse(GetParam().args, &o, &error));
    // Compares the whole message, not a part of it, so any rewording of an error has to be
    // repeated in the table.
    EXPECT_EQ(error, GetParam().expected);
}

// Several rows pin which check answers. "--step 10" and "--gif-every 1000" are each within range,
// but 10 * 1000 = 10000 s exceeds the GIF format's 16-bit delay in hundredths of a second, 65535 /
// 100 = 655.35 s. A camera of "0,-90,30" is well formed and gets the limits message, while
// "1e999", too large for a double, gets the format message. The "-1" after --step is read as its
// value, not as an unknown option.
INSTANTIATE_TEST_SUITE_P(
    Faults, CommandLineError,
    ::testing::Values(
        BadArguments{{"--frobnicate"}, "unknown option \"--frobnicate\" (see --help)"},
        BadArguments{{"--gif"}, "option --gif needs a value"},
        BadArguments{{"--size", "640"}, "--size wants WIDTHxHEIGHT, each 16 to 8192, as in 640x480; got \"640\""},
        BadArguments{{"--size=0x480"}, "--size wants WIDTHxHEIGHT, each 16 to 8192, as in 640x480; got \"0x480\""},
        BadArguments{{"--step", "-1"},
                     "--step wants seconds per frame, above 0 and at most 10, as a number (0.02) "
                     "or a fraction (1/60); got \"-1\""},
        BadArguments{{"--step", "1/0"},
                     "--step wants seconds per frame, above 0 and at most 10, as a number (0.02) "
                     "or a fraction (1/60); got \"1/0\""},
        BadArguments{{"--gif="}, "option --gif needs a value; got an empty one"},
        BadArguments{{"--trace", ""}, "option --trace needs a value; got an empty one"},
        BadArguments{{"--gif", "a.gif", "--gif=b.gif"}, "option --gif is given twice"},
        BadArguments{{"--headless", "--headless"}, "option --headless is given twice"},
        BadArguments{{"--headless", "--window"}, "--headless and --window both choose the mode; give one"},
        BadArguments{{""}, "an empty plug-in name"},
        BadArguments{{"--step", "10", "--gif-every", "1000", "--gif", "a.gif"},
                     "--gif-every 1000 with this --step shows each GIF frame for 10000 s, longer than a GIF frame "
                     "can show (655.35 s)"},
        BadArguments{{"--gif-every", "0"}, "--gif-every wants a whole number from 1 to 1000; got \"0\""},
        BadArguments{{"--frames", "5-4"},
                     "--frames wants a session frame N or a range FIRST-LAST (from 0, FIRST at most LAST), as in 120 "
                     "or 0-59; got \"5-4\""},
        BadArguments{{"--frames", "-3"},
                     "--frames wants a session frame N or a range FIRST-LAST (from 0, FIRST at most LAST), as in 120 "
                     "or 0-59; got \"-3\""},
        BadArguments{{"--frames=3-"},
                     "--frames wants a session frame N or a range FIRST-LAST (from 0, FIRST at most LAST), as in 120 "
                     "or 0-59; got \"3-\""},
        BadArguments{{"--frames", "1.5"},
                     "--frames wants a session frame N or a range FIRST-LAST (from 0, FIRST at most LAST), as in 120 "
                     "or 0-59; got \"1.5\""},
        BadArguments{{"--samples", "0"}, "--samples wants a whole number from 1 to 64; got \"0\""},
        BadArguments{{"--headless=yes"}, "option --headless takes no value"},
        BadArguments{{"a.so", "b.so"}, "one plug-in at a time: \"a.so\" and \"b.so\""},
        BadArguments{{"--demo", "--session", "s"}, "--demo and --session both name a session; give one"},
        BadArguments{{"--camera", "10,20"},
                     "--camera wants YAW,PITCH,DISTANCE or YAW,PITCH,DISTANCE,TX,TY,TZ "
                     "(degrees, scene units), as in 10,20,30; got \"10,20\""},
        BadArguments{{"--camera", "10,20,30,1,2"},
                     "--camera wants YAW,PITCH,DISTANCE or YAW,PITCH,DISTANCE,TX,TY,TZ "
                     "(degrees, scene units), as in 10,20,30; got \"10,20,30,1,2\""},
        BadArguments{{"--camera=10,,30"},
                     "--camera wants YAW,PITCH,DISTANCE or YAW,PITCH,DISTANCE,TX,TY,TZ "
                     "(degrees, scene units), as in 10,20,30; got \"10,,30\""},
        BadArguments{{"--camera", "0,nan,30"},
                     "--camera wants YAW,PITCH,DISTANCE or YAW,PITCH,DISTANCE,TX,TY,TZ "
                     "(degrees, scene units), as in 10,20,30; got \"0,nan,30\""},
        BadArguments{{"--camera", "0,-90,30"},
                     "--camera wants a view within the camera's limits (pitch -90 is outside -85..85); got "
                     "\"0,-90,30\""},
        BadArguments{{"--camera", "fit,10"},
                     "--camera wants YAW,PITCH,DISTANCE or YAW,PITCH,DISTANCE,TX,TY,TZ "
                     "(degrees, scene units), as in 10,20,30; got \"fit,10\""},
        BadArguments{{"--camera", "Fit"},
                     "--camera wants YAW,PITCH,DISTANCE or YAW,PITCH,DISTANCE,TX,TY,TZ "
                     "(degrees, scene units), as in 10,20,30; got \"Fit\""},
        BadArguments{{"--camera", "1,2,3 "},
                     "--camera wants YAW,PITCH,DISTANCE or YAW,PITCH,DISTANCE,TX,TY,TZ "
                     "(degrees, scene units), as in 10,20,30; got \"1,2,3 \""},
        BadArguments{{"--camera", "0,0,10,0,0,1e999"},
                     "--camera wants YAW,PITCH,DISTANCE or YAW,PITCH,DISTANCE,TX,TY,TZ (degrees, scene units), as in "
                     "10,20,30; got \"0,0,10,0,0,1e999\""},
        BadArguments{{"--camera", "0,0,10,0,2000,0"},
                     "--camera wants a view within the camera's limits (target y 2000 is outside -1000..1000); got "
                     "\"0,0,10,0,2000,0\""},
        BadArguments{{"--samples", "99999999999999999999"},
                     "--samples wants a whole number from 1 to 64; got \"99999999999999999999\""},
        BadArguments{{"--camera", "0,0,500"},
                     "--camera wants a view within the camera's limits (distance 500 is outside 2..200); got "
                     "\"0,0,500\""}));

// The same options object goes through all four parses, so each must replace the form the one
// before left; the last goes back from Whole to Fit. It also shows that "given twice" is judged
// within one command line, since --camera comes three times over the calls.
TEST(CommandLine, TakesACameraFittedWithoutItsTargetOrWhole)
{
    HostOptions o;
    std::string error;
    ASSERT_TRUE(parse({}, &o, &error)) << error;
    EXPECT_EQ(o.camera.form, CameraChoice::Form::Fit) << "the default view is the fitted one";
    ASSERT_TRUE(parse({"--camera", "-20,15.5,30"}, &o, &error)) << error;
    EXPECT_EQ(o.camera.form, CameraChoice::Form::AboutFittedTarget);
    EXPECT_EQ(o.camera.view.yawDegrees, -20);
    EXPECT_EQ(o.camera.view.pitchDegrees, 15.5);
    EXPECT_EQ(o.camera.view.distance, 30);
    ASSERT_TRUE(parse({"--camera=0,0,10,1,-2,3e1"}, &o, &error)) << error;
    EXPECT_EQ(o.camera.form, CameraChoice::Form::Whole);
    // The extra parentheses keep the preprocessor from splitting the array at its commas into
    // several macro arguments. The 30 comes from "3e1", so exponents are accepted.
    EXPECT_EQ(o.camera.view.target, (std::array<double, 3>{1, -2, 30}));
    ASSERT_TRUE(parse({"--camera", "fit"}, &o, &error)) << error;
    EXPECT_EQ(o.camera.form, CameraChoice::Form::Fit);
}

// 1e-320 lies below the smallest normal double, about 2.2e-308, where strtod may report a range
// error although it returns a usable value; such a step must still be accepted. "0.5/2" shows that
// a numerator need not be whole, and "10" that the upper limit is included.
TEST(CommandLine, TakesTheStepAsAFractionAndSubnormalsAsNumbers)
{
    const struct {
        const char* text;
        double step;
    } cases[] = {{"1/60", 1.0 / 60.0}, {"1/30", 1.0 / 30.0}, {"0.5/2", 0.25}, {"1e-320", 1e-320}, {"10", 10}};
    for (const auto& c : cases) {
        HostOptions o;
        std::string error;
        ASSERT_TRUE(parse({"--step", c.text}, &o, &error)) << c.text << ": " << error;
        // Exact equality is meant: a fraction must give the very double that the division in the
        // table gives.
        EXPECT_EQ(o.step, c.step) << c.text;
    }
}

// A single number is a range of one frame, so "120" gives 120 for both ends, the same shape as
// "7-7".
TEST(CommandLine, TakesOneFrameOrARangeOfThem)
{
    const struct {
        const char* text;
        long long first, last;
    } cases[] = {{"0", 0, 0}, {"120", 120, 120}, {"0-59", 0, 59}, {"7-7", 7, 7}};
    for (const auto& c : cases) {
        HostOptions o;
        std::string error;
        ASSERT_TRUE(parse({"--frames", c.text}, &o, &error)) << c.text << ": " << error;
        EXPECT_EQ(o.outputs.firstFrame, c.first) << c.text;
        EXPECT_EQ(o.outputs.lastFrame, c.last) << c.text;
    }
    // Without --frames the last frame is -1, a value no request can produce, since frame 0 is
    // itself valid.
    HostOptions none;
    std::string error;
    ASSERT_TRUE(parse({}, &none, &error));
    EXPECT_EQ(none.outputs.lastFrame, -1) << "every frame";
}

// --help lists every row of the options' table and every form of every
// session command, each as its table has it.
TEST(CommandLine, HelpDocumentsEveryOptionAndEveryCommand)
{
    const std::string help = usageText();
    for (const OptionRow<HostOptions>& row : hostOptionRows()) {
        // The two leading blanks look for the term as an indented entry, so a mention after a
        // single blank in running text does not count.
        EXPECT_NE(help.find("  " + row.term()), std::string::npos) << row.term();
        // The empty case is tested first because it would otherwise search for a bare "default "
        // and reject help that merely uses the word.
        EXPECT_TRUE(row.value.defaultText.empty() ||
                    row.help.find("default " + row.value.defaultText) == std::string::npos)
            << row.name << ": its default is typed into its help; write {default}";
    }
    for (const SessionCommandRow& command : sessionCommands()) {
        for (const CommandForm& form : command.forms) {
            EXPECT_NE(help.find("  " + std::string(form.usage)), std::string::npos) << form.usage;
        }
    }
    for (const char* word : {"129, 130, 141 or 143", "FILE:LINE: message", "Exit status"}) {
        EXPECT_NE(help.find(word), std::string::npos) << word;
    }
}

// Every exit status the manual lists (docs/host.md's "Exit status", one item
// per status or group of them) is in --help's paragraph on them, so a status
// the host gains cannot be left out of one of the two.
TEST(CommandLine, TheHelpListsEveryExitStatusTheManualDoes)
{
    const std::string doc = readTextFile(HOST_DOC);
    // The line ends on both sides make this match a whole heading line.
    const std::size_t section = doc.find("\n## Exit status\n");
    ASSERT_NE(section, std::string::npos);
    // Searching from section + 1 steps past this heading, which would otherwise match itself and
    // give an empty list. If no heading follows, the huge count makes substr run to the end of the
    // document.
    const std::string list = doc.substr(section, doc.find("\n## ", section + 1) - section);
    const std::string help = usageText();
    const std::size_t paragraph = help.find("Exit status:");
    ASSERT_NE(paragraph, std::string::npos);
    std::string said = help.substr(paragraph);
    // The help wraps its lines, so a status may stand next to a line end; turning those into
    // blanks lets the search below expect a blank before each number.
    for (char& c : said) {
        c = c == '\n' ? ' ' : c;
    }
    std::set<std::string> statuses;
    std::size_t at = 0;
    while ((at = list.find("\n- ", at)) != std::string::npos) {
        // Steps over the line end, dash and blank, so the item's text starts here and the next
        // search moves on.
        at += 3;
        // "- 0: done." or "- 129, 130, 141 or 143: stopped by ..."
        const std::string head = list.substr(at, list.find(':', at) - at);
        std::string number;
        // The added blank closes a number that ends the text: "129, 130, 141 or 143" yields four
        // statuses, and without it 143 would be lost.
        for (const char c : head + " ") {
            if (c >= '0' && c <= '9') {
                number += c;
            } else if (!number.empty()) {
                statuses.insert(number);
                number.clear();
            }
        }
    }
    // Pins the set itself, so a list that was not recognised fails here instead of leaving the
    // loop below with nothing to check.
    EXPECT_EQ(statuses, (std::set<std::string>{"0", "1", "2", "3", "129", "130", "141", "143"}));
    for (const std::string& status : statuses) {
        // The blank before and the blank or comma after keep "1" from being found inside "129" or
        // "141".
        const bool listed = said.find(" " + status + " ") != std::string::npos ||
                            said.find(" " + status + ",") != std::string::npos;
        EXPECT_TRUE(listed) << "exit status " << status << " is missing from --help:\n" << said;
    }
}

// A markdown table's row as its cells, code marks dropped and "\|" read as
// the '|' it stands for.
std::vector<std::string> tableCells(const std::string& line)
{
    // A cell is stored when its closing bar is reached, so text after the last bar is dropped. For
    // example, "| `--a \| b` | 2 |" gives "--a | b" and "2".
    std::vector<std::string> cells;
    std::string cell;
    // Starts at 1 to skip the row's opening bar, which would otherwise add an empty first cell.
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
            // Takes the bar and moves past it, so it is not seen again as the end of the cell.
            cell += line[++i];
        } else if (line[i] == '|') {
            // Trims the blanks around the text; a cell of nothing but blanks becomes empty, since
            // substr from npos would throw.
            const std::size_t first = cell.find_first_not_of(' ');
            cells.push_back(first == std::string::npos ? ""
                                                       : cell.substr(first, cell.find_last_not_of(' ') - first + 1));
            cell.clear();
        } else if (line[i] != '`') {
            cell += line[i];
        }
    }
    return cells;
}

// docs/host.md's table of options is the options' table: every option in
// --help's order, with its default and its range.
TEST(CommandLine, TheDocsOptionTableIsTheOptionsTable)
{
    const std::string doc = readTextFile(HOST_DOC);
    ASSERT_FALSE(doc.empty()) << HOST_DOC;
    const std::size_t from = doc.find("\n## Options\n");
    ASSERT_NE(from, std::string::npos) << HOST_DOC << " has no Options section";
    const std::size_t to = doc.find("\n## ", from + 1);
    std::vector<std::string> documented;
    std::size_t start = from;
    // Only rows whose first cell opens with a code mark count, which passes over the table's
    // heading and rule. When Options is the last section, `to` is npos and the bound still holds.
    while ((start = doc.find("\n| `", start)) != std::string::npos && start < to) {
        const std::size_t end = doc.find('\n', start + 1);
        const std::vector<std::string> cells = tableCells(doc.substr(start + 1, end - start - 1));
        // The fourth cell is required but not compared; only the term, default and range must
        // equal the table's.
        ASSERT_EQ(cells.size(), 4u) << doc.substr(start + 1, end - start - 1);
        documented.push_back(cells[0] + " | " + cells[1] + " | " + cells[2]);
        // Resumes at the row's own line end, not after it, because the next row's match begins
        // with that character.
        start = end;
    }
    std::vector<std::string> table;
    for (const OptionRow<HostOptions>& row : hostOptionRows()) {
        table.push_back(row.term() + " | " + row.value.defaultText + " | " + row.value.range);
    }
    // Comparing vectors makes order and repetition count, so a row moved in the manual fails as a
    // missing one does.
    EXPECT_EQ(documented, table) << HOST_DOC << "'s options (option | default | range) differ from the table's";
}

// The help's session language must appear in the document as one unbroken piece, blanks and line
// ends included, so reflowing it there is enough to fail.
TEST(CommandLine, TheSessionLanguageDocQuotesTheLanguageAsHelpPrintsIt)
{
    const std::string doc = readTextFile(SESSION_LANGUAGE_DOC);
    ASSERT_FALSE(doc.empty()) << SESSION_LANGUAGE_DOC;
    EXPECT_NE(doc.find(sessionLanguageHelp()), std::string::npos)
        << SESSION_LANGUAGE_DOC << "'s session language differs from --help's:\n"
        << sessionLanguageHelp();
}

}  // namespace
