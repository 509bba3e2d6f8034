/*
 * Checks the session language by feeding text to parseSession and inspecting either the filled
 * Session or the error message. Good text is followed into the two lists a Session holds, its
 * files and its commands, down to line numbers, units and camera forms; bad text goes through a
 * parameterized table that pins each message word for word. Sizes are asserted before elements are
 * read, so a parser that returns too little stops the test instead of indexing past the end. The
 * last test parses the demo session and ties its fixture line to the camera that demoView()
 * returns.
 */
#include "host/session/session_parser.h"
#include "tests/host/support/scene_probe.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// One long session is parsed once and its results are then checked by position, so the text and
// the indices below belong together. A line added in the middle shifts both the command indices
// and the line numbers that follow it.
TEST(SessionParser, ReadsEveryCommandWithItsLine)
{
    const std::string text = "# a comment line\n"
                             "file temp.txt \"1.5 -0.9 -20\"\n"
                             "file notes \"a \\\"quoted\\\" # line\"   # trailing comment\n"
                             "\n"
                             "set \"start(X)\" 1.5\n"
                             "set 19 -4\n"
                             "set start(Y) -0.25\n"
                             "press save\n"
                             "release \"read file\"\n"
                             "click 26\n"
                             "edit 10\n"
                             "play\n"
                             "play 120\n"
                             "play 2.5s\n"
                             "pause\n"
                             "rewind\n"
                             "camera 10 -20.5 30\n"
                             "camera -90 0 12 1 2.5 -3\n"
                             "camera fit\n"
                             "seek 0\n"
                             "seek 120\n"
                             "camera 1 2 3 over 12\n"
                             "camera fit over 2.5s\n";
    Session session;
    std::string error;
    ASSERT_TRUE(parseSession(text, "s.txt", &session, &error)) << error;
    // The two file lines go into their own list and take no place among the commands.
    ASSERT_EQ(session.files.size(), 2u);
    EXPECT_EQ(session.files[0].name, "temp.txt");
    // The parser ends each quoted line of text with a line feed, so the text written in the
    // session has none of its own.
    EXPECT_EQ(session.files[0].text, "1.5 -0.9 -20\n");
    EXPECT_EQ(session.files[1].name, "notes");
    // A # inside the quotes is part of the text, while the one after the closing quote starts a
    // comment and is dropped along with the blanks before it.
    EXPECT_EQ(session.files[1].text, "a \"quoted\" # line\n");
    ASSERT_EQ(session.commands.size(), 19u);

    const SessionCommand& setX = session.commands[0];
    EXPECT_EQ(setX.kind, CommandKind::Set);
    // Lines count from 1 and include comments, blanks and file lines, so the number matches what
    // an editor shows.
    EXPECT_EQ(setX.line, 5);
    EXPECT_FALSE(setX.control.byId);
    EXPECT_EQ(setX.control.label, "start(X)");
    EXPECT_EQ(setX.value, 1.5);
    // A bare run of digits names a control by its id; anything else, such as start(Y) on the next
    // line of the session, is taken as a label even without quotes.
    EXPECT_TRUE(session.commands[1].control.byId);
    EXPECT_EQ(session.commands[1].control.id, 19);
    EXPECT_EQ(session.commands[2].control.label, "start(Y)");
    EXPECT_EQ(session.commands[3].kind, CommandKind::Press);
    EXPECT_EQ(session.commands[4].kind, CommandKind::Release);
    EXPECT_EQ(session.commands[4].control.label, "read file");
    EXPECT_EQ(session.commands[5].kind, CommandKind::Click);
    EXPECT_EQ(session.commands[5].control.id, 26);
    EXPECT_EQ(session.commands[6].frames, 10);
    EXPECT_EQ(session.commands[7].kind, CommandKind::Play);
    // No count written is stored as 0. A written count must be at least 1, so 0 cannot be confused
    // with one the user gave.
    EXPECT_EQ(session.commands[7].frames, 0);
    EXPECT_EQ(session.commands[8].frames, 120);
    // Seconds are kept as seconds because the parser is not given the clock's step. sessionSteps
    // receives that step later and works out the frames: at 0.1 a step, 0.2s becomes 2 frames.
    EXPECT_TRUE(session.commands[9].inSeconds);
    EXPECT_EQ(session.commands[9].seconds, 2.5);
    EXPECT_EQ(session.commands[10].kind, CommandKind::Pause);
    EXPECT_EQ(session.commands[11].kind, CommandKind::Rewind);
    EXPECT_EQ(session.commands[11].line, 16);
    // A view without a target looks at the fitted view's, as --camera.
    const CameraChoice& aimed = session.commands[12].camera;
    EXPECT_EQ(session.commands[12].kind, CommandKind::Camera);
    EXPECT_EQ(aimed.form, CameraChoice::Form::AboutFittedTarget);
    EXPECT_EQ(aimed.view.yawDegrees, 10);
    EXPECT_EQ(aimed.view.pitchDegrees, -20.5);
    EXPECT_EQ(aimed.view.distance, 30);
    EXPECT_EQ(session.commands[13].camera.form, CameraChoice::Form::Whole);
    EXPECT_EQ(session.commands[13].camera.view.yawDegrees, -90);
    // The extra parentheses keep the macro from splitting the braced list at its commas, which
    // would hand it too many arguments.
    EXPECT_EQ(session.commands[13].camera.view.target, (std::array<double, 3>{1, 2.5, -3}));
    EXPECT_EQ(session.commands[14].camera.form, CameraChoice::Form::Fit);
    EXPECT_EQ(session.commands[15].kind, CommandKind::Seek);
    // Here 0 is a real frame number, the start, and not a missing count: seek accepts 0..10000000
    // where the counts of edit and play begin at 1.
    EXPECT_EQ(session.commands[15].frames, 0);
    EXPECT_EQ(session.commands[16].frames, 120);
    EXPECT_EQ(session.commands[16].line, 21);
    // The word "over" ends the view's numbers, so 3 is still the distance and 12 becomes the
    // move's length instead of the start of a target.
    EXPECT_EQ(session.commands[17].camera.view.distance, 3);
    EXPECT_EQ(session.commands[17].frames, 12);
    EXPECT_FALSE(session.commands[17].inSeconds);
    EXPECT_EQ(session.commands[18].camera.form, CameraChoice::Form::Fit);
    EXPECT_TRUE(session.commands[18].inSeconds);
    EXPECT_EQ(session.commands[18].seconds, 2.5);
}

TEST(SessionParser, QuotedLabelsKeepBlanksHashesAndEscapes)
{
    Session session;
    std::string error;
    ASSERT_TRUE(parseSession("press \"a # b \\\"c\\\" \\\\\"\nset \"15\" 1\n", "q", &session, &error)) << error;
    EXPECT_EQ(session.commands[0].control.label, "a # b \"c\" \\");
    EXPECT_FALSE(session.commands[1].control.byId) << "a quoted number is a label";
    EXPECT_EQ(session.commands[1].control.label, "15");
}

// One faulty session and the message it must give. The text is a plain C string, so a case cannot
// hold a NUL byte; those inputs are tested separately with strings of explicit length.
struct BadLine {
    const char* text;
    const char* expected;  // the whole message, location included
};

// Carries no state of its own; it exists so that each BadLine runs and is reported as a test by
// itself. TEST_P and the instantiation below must both use this class name.
class SessionParseError : public ::testing::TestWithParam<BadLine> {};

TEST_P(SessionParseError, NamesTheFileTheLineAndTheFault)
{
    Session session;
    std::string error;
    EXPECT_FALSE(parseSession(GetParam().text, "demo.session", &session, &error));
    // The whole message is compared, so rewording one in the parser means changing its case here.
    // The location comes from the name passed as the second argument, followed by the line of the
    // fault.
    EXPECT_EQ(error, GetParam().expected);
}

// Several cases sit on a boundary. An integer too long for a machine word is still reported as out
// of range, with its digits as written, while 1e999, too large for a double, is no number at all.
// Quotes turn a word into plain text, so "5" is not a value and "fit" is not the keyword. In "over
// ease" the misplaced ease is reported, not the missing count. Four messages spell out the list of
// known commands, so a new command changes all four.
INSTANTIATE_TEST_SUITE_P(
    Faults, SessionParseError,
    ::testing::Values(
        BadLine{"edit 1\njump 3\n",
                "demo.session:2: unknown command \"jump\" (known: file, set, press, release, click, edit, play, "
                "pause, rewind, seek, camera, caption)"},
        BadLine{"\n\nset rotation\n",
                "demo.session:3: \"set\" takes a control and a value, as in: set \"start(X)\" 1.5"},
        BadLine{"set rotation ten\n", "demo.session:1: \"ten\" is not a number"},
        BadLine{"set rotation \"5\"\n", "demo.session:1: \"5\" is not a number"},
        BadLine{"set rotation nan\n", "demo.session:1: \"nan\" is not a number"},
        BadLine{"press \"read file\n", "demo.session:1: unterminated quoted label"},
        BadLine{"press\n", "demo.session:1: \"press\" takes one control, as in: press save"},
        BadLine{"click save now\n", "demo.session:1: \"click\" takes one control, as in: click save"},
        BadLine{"edit 0\n", "demo.session:1: frame count 0 is outside 1..10000000"},
        BadLine{"edit 2.5\n", "demo.session:1: \"2.5\" is not a frame count"},
        BadLine{"edit\n", "demo.session:1: \"edit\" takes a frame count, as in: edit 10"},
        BadLine{"play -3\n", "demo.session:1: frame count -3 is outside 1..10000000"},
        BadLine{"play 0s\n", "demo.session:1: \"0s\" is not a positive number of seconds"},
        BadLine{"play xs\n", "demo.session:1: \"xs\" is not a positive number of seconds"},
        BadLine{"play 1 2\n", "demo.session:1: \"play\" takes at most one count: play, play 120 or play 2.5s"},
        BadLine{"pause 3\n", "demo.session:1: \"pause\" takes no arguments"},
        BadLine{"rewind now\n", "demo.session:1: \"rewind\" takes no arguments"},
        BadLine{"edit 1\nfile temp.txt\n", "demo.session:2: \"file\" lines must come before every other command"},
        BadLine{"file\n", "demo.session:1: \"file\" takes a file name and at most one quoted line of text, as in: "
                          "file notes.txt \"1 2 3\""},
        BadLine{"file temp.txt \"1\" \"2\"\n", "demo.session:1: \"file\" takes a file name and at most one quoted "
                                               "line of text, as in: file notes.txt \"1 2 3\""},
        BadLine{"file temp.txt 1.5\n", "demo.session:1: a file's line of text is quoted, as in: file temp.txt \"1.5\""},
        BadLine{"file ../temp.txt\n", "demo.session:1: \"../temp.txt\" is not a plain file name in the work folder "
                                      "(no \"/\", not \".\" or \"..\")"},
        BadLine{"file /tmp/x \"1\"\n", "demo.session:1: \"/tmp/x\" is not a plain file name in the work folder "
                                       "(no \"/\", not \".\" or \"..\")"},
        BadLine{"file \"sub dir/x\"\n", "demo.session:1: \"sub dir/x\" is not a plain file name in the work folder "
                                        "(no \"/\", not \".\" or \"..\")"},
        BadLine{"file ..\n",
                "demo.session:1: \"..\" is not a plain file name in the work folder (no \"/\", not \".\" or \"..\")"},
        BadLine{"file .\n",
                "demo.session:1: \".\" is not a plain file name in the work folder (no \"/\", not \".\" or \"..\")"},
        BadLine{"file \"\"\n",
                "demo.session:1: \"\" is not a plain file name in the work folder (no \"/\", not \".\" or \"..\")"},
        BadLine{"temp empty\n", "demo.session:1: unknown command \"temp\" (known: file, set, press, release, click, "
                                "edit, play, pause, rewind, seek, camera, caption)"},
        BadLine{"\"set\" rotation 1\n", "demo.session:1: a line starts with a command, not a quoted label"},
        BadLine{"camera 10 20\n", "demo.session:1: \"camera\" takes YAW PITCH DISTANCE and at most a target TX TY TZ, "
                                  "as in: camera 10 20 30"},
        BadLine{"camera 10 20 30 1 2\n", "demo.session:1: \"camera\" takes YAW PITCH DISTANCE and at most a target "
                                         "TX TY TZ, as in: camera 10 20 30"},
        BadLine{"camera 10 twenty 30\n", "demo.session:1: \"twenty\" is not a number"},
        BadLine{"camera 0 90 30\n", "demo.session:1: \"camera\": pitch 90 is outside -85..85"},
        BadLine{"camera 0 0 1\n", "demo.session:1: \"camera\": distance 1 is outside 2..200"},
        BadLine{"camera 400 0 10\n", "demo.session:1: \"camera\": yaw 400 is outside -360..360"},
        BadLine{"camera 0 0 10 0 0 1e9\n", "demo.session:1: \"camera\": target z 1e+09 is outside -1000..1000"},
        BadLine{"camera fit 1\n", "demo.session:1: \"camera\" takes YAW PITCH DISTANCE and at most a target TX TY TZ, "
                                  "as in: camera 10 20 30"},
        BadLine{"camera \"fit\"\n", "demo.session:1: \"fit\" is not a number"},
        BadLine{"camera 1 2 \"3\"\n", "demo.session:1: \"3\" is not a number"},
        BadLine{"camera 0 0 10 0 0 1e999\n", "demo.session:1: \"1e999\" is not a number"},
        BadLine{"camera 0 0 10 0 -\x7f 0\n", "demo.session:1: \"-\\x7F\" is not a number"},
        BadLine{"edit 99999999999999999999999\n", "demo.session:1: frame count 99999999999999999999999 is outside "
                                                  "1..10000000"},
        BadLine{"edit 10000001\n", "demo.session:1: frame count 10000001 is outside 1..10000000"},
        BadLine{"edit +0\n", "demo.session:1: frame count +0 is outside 1..10000000"},
        BadLine{"edit 1e3\n", "demo.session:1: \"1e3\" is not a frame count"},
        BadLine{"camera 1 2 3 over\n",
                "demo.session:1: \"over\" takes a count of frames or seconds, as in: camera 10 20 30 over 2s"},
        BadLine{"camera 1 2 3 over 0\n", "demo.session:1: frame count 0 is outside 1..10000000"},
        BadLine{"camera 1 2 3 over -2s\n", "demo.session:1: \"-2s\" is not a positive number of seconds"},
        BadLine{"camera over 2\n",
                "demo.session:1: \"camera\" takes YAW PITCH DISTANCE and at most a target TX TY TZ, as in: "
                "camera 10 20 30"},
        BadLine{"camera 1 2 3 ease\n",
                "demo.session:1: \"ease\" follows a move's count, as in: camera 10 20 30 over 2s ease"},
        BadLine{"camera 1 2 3 over ease\n",
                "demo.session:1: \"ease\" follows a move's count, as in: camera 10 20 30 over 2s ease"},
        BadLine{"camera 1 2 3 over 2 ease ease\n",
                "demo.session:1: \"ease\" follows a move's count, as in: camera 10 20 30 over 2s ease"},
        BadLine{"caption\n", "demo.session:1: \"caption\" takes a quoted text and at most a length, as in: "
                             "caption \"hopping\" for 2s"},
        BadLine{"caption \"a\" for 2 now\n", "demo.session:1: \"caption\" takes a quoted text and at most a "
                                             "length, as in: caption \"hopping\" for 2s"},
        BadLine{"caption hopping\n",
                "demo.session:1: a caption's text is quoted, as in: caption \"hopping\" (or caption off)"},
        BadLine{"caption off 2\n",
                "demo.session:1: a caption's text is quoted, as in: caption \"hopping\" (or caption off)"},
        BadLine{"caption \"\"\n", "demo.session:1: an empty caption; \"caption off\" takes the caption away"},
        BadLine{"caption \"a\" for\n",
                "demo.session:1: a caption's length follows \"for\", as in: caption \"hopping\" for 2s"},
        BadLine{"caption \"a\" over 2\n",
                "demo.session:1: a caption's length follows \"for\", as in: caption \"hopping\" for 2s"},
        BadLine{"caption \"a\" for 0\n", "demo.session:1: frame count 0 is outside 1..10000000"},
        BadLine{"caption \"a\" for -1s\n", "demo.session:1: \"-1s\" is not a positive number of seconds"},
        BadLine{"caption \"caf\xc3\xa9\"\n", "demo.session:1: \"caf\xc3\xa9\" holds a character the host's font "
                                             "does not draw (it draws the printable ASCII characters)"},
        BadLine{"caption \"a\tb\"\n", "demo.session:1: \"a\\x09b\" holds a character the host's font does not "
                                      "draw (it draws the printable ASCII characters)"},
        BadLine{"caption "
                "\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                "xxxxxxxxxxxxxxxxxxxxxx\"\n",
                "demo.session:1: a caption of 121 bytes; at most 120 fit on a picture"},
        BadLine{"seek\n", "demo.session:1: \"seek\" takes a frame number, as in: seek 120"},
        BadLine{"seek 1 2\n", "demo.session:1: \"seek\" takes a frame number, as in: seek 120"},
        BadLine{"seek -1\n", "demo.session:1: frame number -1 is outside 0..10000000"},
        BadLine{"seek 10000001\n", "demo.session:1: frame number 10000001 is outside 0..10000000"},
        BadLine{"seek 2s\n", "demo.session:1: \"2s\" is not a frame number"},
        // Bytes that would not print are shown escaped; well-formed UTF-8 as it is.
        BadLine{"j\x1b[2Jump\n", "demo.session:1: unknown command \"j\\x1B[2Jump\" (known: file, set, press, release, "
                                 "click, edit, play, pause, rewind, seek, camera, caption)"},
        BadLine{"set x \xc3\xa9\xff\xc3\n", "demo.session:1: \"\xc3\xa9\\xFF\\xC3\" is not a number"},
        // Only the first byte-order mark is dropped.
        BadLine{"\xef\xbb\xbf\xef\xbb\xbf"
                "edit 1\n",
                "demo.session:1: unknown command \"\xef\xbb\xbf"
                "edit\" (known: "
                "file, set, press, release, click, edit, play, pause, rewind, seek, camera, caption)"}));

// A byte-order mark (an editor's, say) is no part of the first line; a
// subnormal value is a number like any other.
TEST(SessionParser, ReadsPastAByteOrderMarkAndTakesSubnormalNumbers)
{
    Session session;
    std::string error;
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows: the f of "file" would otherwise become part of \xbf.
    ASSERT_TRUE(parseSession("\xef\xbb\xbf"
                             "file temp.txt\nset 15 1e-320\nset 15 -4.9e-324\nedit 1\n",
                             "s", &session, &error))
        << error;
    ASSERT_EQ(session.files.size(), 1u);
    EXPECT_EQ(session.files[0].name, "temp.txt");
    ASSERT_EQ(session.commands.size(), 3u);
    // Both values lie below the smallest normal double, the second being the smallest magnitude a
    // double can hold. Conversion functions such as strtod may report a range error for these as
    // they do for overflow, so refusing every range error would wrongly reject them, though 1e999
    // must be refused.
    EXPECT_EQ(session.commands[0].value, 1e-320);
    EXPECT_EQ(session.commands[1].value, -4.9e-324);
    // The spelling from the session is kept beside the converted value.
    EXPECT_EQ(session.commands[0].valueText, "1e-320");
}

TEST(SessionParser, ANulByteInsideANumberIsNoNumber)
{
    // The lengths are given because a string built from a bare literal would stop at the NUL and
    // leave "edit 1", which is valid. They count the NUL and the line feed: 12 and 16 bytes.
    for (const std::string& text : {std::string("edit 1\0junk\n", 12), std::string("set rotation 5\0\n", 16)}) {
        Session session;
        std::string error;
        EXPECT_FALSE(parseSession(text, "demo.session", &session, &error));
        // Only the location is pinned, by a prefix match at position 0; the rest of the message
        // may change freely.
        EXPECT_EQ(error.rfind("demo.session:1: ", 0), 0u) << error;
    }
}

TEST(SessionParser, TheFileLinesOfOneNameAreItsWholeTextInOrder)
{
    Session session;
    std::string error;
    ASSERT_TRUE(parseSession("file a.txt \"1\"\nfile b.txt\nfile a.txt \"\"\nfile a.txt \"  3 \"\nfile b.txt\n", "s",
                             &session, &error))
        << error;
    ASSERT_EQ(session.files.size(), 2u);
    EXPECT_EQ(session.files[0].name, "a.txt");
    // The three lines for a.txt give "1", an empty line and "  3 ", each with its line feed and
    // with the blanks inside the quotes kept. The b.txt line between them does not break the
    // sequence.
    EXPECT_EQ(session.files[0].text, "1\n\n  3 \n");
    // Files are listed in the order of their first mention, and a name repeated later adds no
    // second entry.
    EXPECT_EQ(session.files[1].name, "b.txt");
    EXPECT_EQ(session.files[1].text, "") << "named without text: an empty file";

    // A NUL in a name would cut it short for the file system.
    EXPECT_FALSE(parseSession(std::string("file a\0b\n", 9), "s", &session, &error));
    EXPECT_EQ(error.rfind("s:1: ", 0), 0u) << error;
}

// The demo sets its own view before anything else, the one the tests of its
// pictures project with, so it never depends on the fitted view.
TEST(SessionParser, TheDemoSessionParsesAndStartsFromAnEmptyWaypointFileInItsOwnView)
{
    Session session;
    std::string error;
    ASSERT_TRUE(parseSession(readTextFile(DEMO_SESSION_FILE), "<demo>", &session, &error)) << error;
    ASSERT_EQ(session.files.size(), 1u);
    EXPECT_EQ(session.files[0].name, "temp.txt");
    // A file line without text still lists the file, and writeSessionFiles then leaves it empty,
    // so waypoints from an earlier run do not carry over into the demo.
    EXPECT_EQ(session.files[0].text, "");
    ASSERT_FALSE(session.commands.empty());
    // Its first shot is a whole view of its own (no measuring repaint): the
    // waypoints from in front.
    const SessionCommand& first = session.commands[0];
    ASSERT_EQ(first.kind, CommandKind::Camera);
    ASSERT_EQ(first.camera.form, CameraChoice::Form::Whole);
    // A camera line without "over" has a count of 0, which makes it a cut and not a move.
    EXPECT_EQ(first.frames, 0) << "the first shot is there from the first frame";
    EXPECT_EQ(first.camera.view.yawDegrees, 15);
    EXPECT_EQ(first.camera.view.distance, 16);
    EXPECT_EQ(first.camera.view.target, (std::array<double, 3>{-1.2, -1.5, -24.5}));
    // The fixture's view of the whole scene and its session line agree.
    const Camera expected = demoView();
    Session line;
    ASSERT_TRUE(parseSession(kDemoViewLine, "line", &line, &error)) << error;
    // Compared exactly, since a decimal in the session must convert to the same double as the one
    // in the fixture. Change kDemoViewLine and demoView() together.
    EXPECT_EQ(line.commands[0].camera.view.target, expected.target);
    EXPECT_EQ(line.commands[0].camera.view.distance, expected.distance);
}

}  // namespace
