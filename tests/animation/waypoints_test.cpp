// Recording and loading waypoints in editing frames, and what lands in
// "temp.txt": records are only ever appended, and each is on disk at once.
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "animation/waypoints.h"
#include "model/model_state.h"
#include "tests/support/model_contract.h"
#include "tests/support/model_fixture.h"
#include "tests/support/scenarios.h"

namespace {

using WaypointsTest = ModelTest;

const char kRecordA[] = "1.500000 -0.900000 -20.000000\n ";
const char kRecordB[] = "-2.250000 0.125000 -29.500000\n ";

void expectWaypoints(const std::vector<Vector3>& expected, const std::string& context)
{
    ASSERT_EQ(waypointCount, static_cast<int>(expected.size())) << context;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(waypoints[i].x, expected[i].x) << context << ", waypoint " << i;
        EXPECT_EQ(waypoints[i].y, expected[i].y) << context << ", waypoint " << i;
        EXPECT_EQ(waypoints[i].z, expected[i].z) << context << ", waypoint " << i;
    }
}

TEST_F(WaypointsTest, OnePressRecordsOneWaypointHoweverLongItIsHeld)
{
    startModel("");
    host().set(contract::kStartX, 1.5);
    host().set(contract::kStartY, -0.9);
    host().set(contract::kStartZ, 0.0);
    host().press(contract::kSaveButton);
    editFrames(5);
    expectWaypoints({{1.5, -0.9, -20.0}}, "held for five frames");
    EXPECT_EQ(readTextFile("temp.txt"), kRecordA);

    host().release(contract::kSaveButton);
    editFrames(1);
    host().set(contract::kStartX, -2.25);
    host().set(contract::kStartY, 0.125);
    host().set(contract::kStartZ, -9.5);
    host().press(contract::kSaveButton);
    editFrames(3);
    expectWaypoints({{1.5, -0.9, -20.0}, {-2.25, 0.125, -29.5}}, "released once, pressed again");
    EXPECT_EQ(readTextFile("temp.txt"), std::string(kRecordA) + kRecordB);
}

TEST_F(WaypointsTest, ASaveAppendsAfterTheTextAlreadyInTheFile)
{
    // Without a "read file" first, the shared stream would sit at the start.
    startModel("7 8 9\n 10 11 12\n ");
    saveAt(1.5, -0.9, 0.0);
    EXPECT_EQ(readTextFile("temp.txt"), std::string("7 8 9\n 10 11 12\n ") + kRecordA);
}

TEST_F(WaypointsTest, ASaveAfterAFileEndingInANumberStartsOnANewLine)
{
    // Text edited by hand may lack the final line end; glued on, the record's
    // first number would make the old 6 a 61.5 and put every later number
    // one place out of step.
    struct Case {
        const char* name;
        bool readFirst;
        bool streamOpen;
    };
    const Case cases[] = {
        {"saved before any read", false, true},
        {"saved after reading the file", true, true},
        {"saved with no stream open", false, false},
    };
    const std::string old = "1 2 3\n4 5 6";
    for (const Case& c : cases) {
        freshModel();
        if (c.streamOpen) {
            startModel(old);
        } else {
            startModel();  // missing at init; another program writes it later
            writeTextFile("temp.txt", old);
        }
        if (c.readFirst) {
            host().press(contract::kReadFileButton);
            editFrames(1);
            host().release(contract::kReadFileButton);
        }
        saveAt(1.5, -0.9, 0.0);
        EXPECT_EQ(readTextFile("temp.txt"), old + "\n" + kRecordA) << c.name;

        const std::string text = readTextFile("temp.txt");
        freshModel();
        startModel(text);
        host().press(contract::kReadFileButton);
        editFrames(1);
        expectWaypoints({{1, 2, 3}, {4, 5, 6}, {1.5, -0.9, -20.0}}, std::string(c.name) + ", read back");
    }
}

TEST_F(WaypointsTest, LoadingAcceptsWhatTheFileHolds)
{
    struct Case {
        const char* name;
        const char* text;
        std::vector<Vector3> loaded;
    };
    const Case cases[] = {
        {"records as saved",
         "1.500000 -0.900000 -20.000000\n -2.250000 0.125000 -29.500000\n ",
         {{1.5, -0.9, -20.0}, {-2.25, 0.125, -29.5}}},
        {"any mix of blanks and line ends", "1\n2\t3   \n\n  4 5\r\n6\n\n", {{1, 2, 3}, {4, 5, 6}}},
        {"one line", "1 2 3 4 5 6", {{1, 2, 3}, {4, 5, 6}}},
        {"a record cut short after its x", "1 2 3 4", {{1, 2, 3}, {4, 0, 0}}},
        {"a record cut short after its y", "1 2 3 4 5\n", {{1, 2, 3}, {4, 5, 0}}},
        {"an empty file", "", {}},
        {"only blanks", " \n \n ", {}},
        {"text that is no number ends the loading", "1 2 3 abc 4 5 6", {{1, 2, 3}}},
        {"nan ends the loading", "1 2 3 nan 5 6 7 8 9", {{1, 2, 3}}},
        {"nan in a later component", "1 2 3 4 5 nan 7 8 9", {{1, 2, 3}}},
        {"inf", "1 2 3 4 inf 6 7 8 9", {{1, 2, 3}}},
        {"an exponent beyond double range", "1e999 2 3 4 5 6", {}},
        {"exponents within range", "1e2 -2.5e-1 3E0", {{100, -0.25, 3}}},
    };
    for (const Case& c : cases) {
        freshModel();
        startModel(c.text);
        host().press(contract::kReadFileButton);
        editFrames(1);
        EXPECT_TRUE(fileLoaded) << c.name;
        expectWaypoints(c.loaded, c.name);
        // Loading never writes.
        EXPECT_EQ(readTextFile("temp.txt"), c.text) << c.name;
    }
}

TEST_F(WaypointsTest, ReadFileIsHandledOnce)
{
    startModel("");
    host().press(contract::kReadFileButton);
    editFrames(1);
    EXPECT_TRUE(fileLoaded);
    // Records that arrive later are not read, however often the button is pressed.
    writeTextFile("temp.txt", "1 2 3\n");
    host().release(contract::kReadFileButton);
    editFrames(1);
    host().press(contract::kReadFileButton);
    editFrames(3);
    EXPECT_EQ(waypointCount, 0);
}

TEST_F(WaypointsTest, ReadFileAndSavesShareTheListAndTheFile)
{
    // The saves are at (1.5, -0.9, 0), then (-2.25, 0.125, -9.5): records A and B.
    struct Case {
        const char* name;
        const char* text;
        bool readFirst;  // "read file" before the saves; otherwise after them
        int saves;       // A alone, or A then B
        std::vector<Vector3> waypoints;
    };
    const Case cases[] = {
        // The stream stands at the end of the file after a save.
        {"read file after two saves loads nothing",
         "10 11 12\n ",
         false,
         2,
         {{1.5, -0.9, -20.0}, {-2.25, 0.125, -29.5}}},
        {"read file, then two saves",
         "1 2 3\n 4 5 6\n 7 8 9\n ",
         true,
         2,
         {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1.5, -0.9, -20.0}, {-2.25, 0.125, -29.5}}},
        {"a save after loading stopped at junk", "1 2 3 junk 4 5 6\n ", true, 1, {{1, 2, 3}, {1.5, -0.9, -20.0}}},
    };
    for (const Case& c : cases) {
        freshModel();
        startModel(c.text);
        const auto readFile = [this] {
            host().press(contract::kReadFileButton);
            editFrames(1);
            host().release(contract::kReadFileButton);
        };
        if (c.readFirst) {
            readFile();
        }
        saveAt(1.5, -0.9, 0.0);
        if (c.saves == 2) {
            saveAt(-2.25, 0.125, -9.5);
        }
        if (!c.readFirst) {
            readFile();
        }
        EXPECT_TRUE(fileLoaded) << c.name;
        expectWaypoints(c.waypoints, c.name);
        // The records go at the file's end, wherever the reading stopped.
        EXPECT_EQ(readTextFile("temp.txt"), c.text + std::string(kRecordA) + (c.saves == 2 ? kRecordB : "")) << c.name;
    }
}

TEST_F(WaypointsTest, TheListHoldsFiftyLoadedWaypoints)
{
    std::string text;
    for (int i = 0; i < 60; ++i) {
        text += std::to_string(i) + " 0 -20\n ";
    }
    startModel(text);
    host().press(contract::kReadFileButton);
    editFrames(1);
    host().release(contract::kReadFileButton);
    EXPECT_TRUE(fileLoaded);
    ASSERT_EQ(waypointCount, kMaxWaypoints);
    EXPECT_EQ(waypoints[49].x, 49.0);

    // A save with a full list still reaches the file, but stores nothing.
    saveAt(1.5, -0.9, 0.0);
    EXPECT_EQ(waypointCount, kMaxWaypoints);
    EXPECT_EQ(waypoints[49].x, 49.0);
    EXPECT_EQ(readTextFile("temp.txt"), text + kRecordA);
}

TEST_F(WaypointsTest, TheListHoldsFiftySavedWaypoints)
{
    startModel("");
    for (int i = 0; i < 52; ++i) {
        saveAt(i * 0.1, -0.9, 0.0);
    }
    EXPECT_EQ(waypointCount, kMaxWaypoints);
    EXPECT_NEAR(waypoints[49].x, 4.9, 1e-12);
    // Every press wrote its record.
    const std::string text = readTextFile("temp.txt");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 52);
    EXPECT_NE(text.find("5.100000 -0.900000 -20.000000\n "), std::string::npos);
}

TEST_F(WaypointsTest, AMissingFileIsCreatedByTheFirstSaveNotByInit)
{
    startModel();
    EXPECT_EQ(waypointFile, nullptr);
    EXPECT_FALSE(fileExists("temp.txt"));
    editFrames(3);
    EXPECT_FALSE(fileExists("temp.txt"));

    saveAt(1.5, -0.9, 0.0);
    EXPECT_EQ(readTextFile("temp.txt"), kRecordA);
    saveAt(-2.25, 0.125, -9.5);
    EXPECT_EQ(readTextFile("temp.txt"), std::string(kRecordA) + kRecordB);
    expectWaypoints({{1.5, -0.9, -20.0}, {-2.25, 0.125, -29.5}}, "two saves without a stream");
    // The model's own stream stays as it was: not open, so "read file" loads nothing.
    EXPECT_EQ(waypointFile, nullptr);
    host().press(contract::kReadFileButton);
    editFrames(1);
    EXPECT_TRUE(fileLoaded);
    EXPECT_EQ(waypointCount, 2);
}

TEST_F(WaypointsTest, ASaveAfterTheEndOfTheWaypointsReachesTheFile)
{
    startModel("");
    saveAt(kRunA.x, kRunA.y, kRunA.z);
    saveAt(kRunB.x, kRunB.y, kRunB.z);
    play(kRunFrames);
    ASSERT_EQ(waypointFile, nullptr) << "the run should have used up its waypoints";
    host().time = 0.0;
    editFrames(1);  // rewind
    saveAt(1.5, -0.9, 0.0);
    EXPECT_EQ(waypointCount, 3);
    const std::string text = readTextFile("temp.txt");
    ASSERT_GE(text.size(), sizeof kRecordA - 1);
    EXPECT_EQ(text.substr(text.size() - (sizeof kRecordA - 1)), kRecordA);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

// A host might hand over nan or inf as a slider value. Saving such a place
// would put a record in the file that stops every later loading there.
TEST_F(WaypointsTest, APlaceWithNanOrInfIsNotSaved)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const SliderPlace places[] = {{nan, -0.9, 0.0}, {1.5, inf, 0.0}, {1.5, -0.9, -inf}};
    startModel(kRecordB);
    for (const SliderPlace& p : places) {
        saveAt(p.x, p.y, p.z);
    }
    EXPECT_EQ(waypointCount, 0);
    EXPECT_EQ(readTextFile("temp.txt"), kRecordB);

    // The press was handled all the same: holding it while the place becomes
    // finite saves nothing until it is released.
    host().set(contract::kStartX, nan);
    host().press(contract::kSaveButton);
    editFrames(1);
    host().set(contract::kStartX, 1.5);
    editFrames(2);
    EXPECT_EQ(waypointCount, 0);
    host().release(contract::kSaveButton);
    editFrames(1);
    saveAt(1.5, -0.9, 0.0);
    expectWaypoints({{1.5, -0.9, -20.0}}, "a finite place after the release");
    EXPECT_EQ(readTextFile("temp.txt"), std::string(kRecordB) + kRecordA);
}

TEST_F(WaypointsTest, NothingIsRecordedOrLoadedWhileSimulating)
{
    startModel("1 2 3\n ");
    host().press(contract::kSaveButton);
    host().press(contract::kReadFileButton);
    play(20);
    EXPECT_EQ(waypointCount, 0);
    EXPECT_FALSE(fileLoaded);
    EXPECT_EQ(readTextFile("temp.txt"), "1 2 3\n ");
}

TEST_F(WaypointsTest, TheRewindResetReleasesTheSaveLatch)
{
    startModel("");
    host().set(contract::kStartX, 1.5);
    host().set(contract::kStartY, -0.9);
    host().set(contract::kStartZ, 0.0);
    host().press(contract::kSaveButton);
    editFrames(2);
    ASSERT_EQ(waypointCount, 1);
    play(5);
    host().time = 0.0;
    editFrames(1);  // the rewind, with "save" still held
    EXPECT_EQ(waypointCount, 2);
    editFrames(3);
    EXPECT_EQ(waypointCount, 2);
}

}  // namespace
