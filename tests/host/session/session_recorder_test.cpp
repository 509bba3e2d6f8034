#include "host/session/session_recorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/session/session_parser.h"
#include "host/session/session_runner.h"
#include "tests/support/temp_dir.h"

namespace {

// What a frame is drawn with: the clock, the controls and the view.
struct FrameState {
    double time;
    bool moved;
    std::vector<double> sliders;
    std::vector<bool> buttons;
    double yaw, pitch, distance, targetX;
    std::string caption;  // as the frame loop puts it in the frame's record
    bool operator==(const FrameState& o) const
    {
        return time == o.time && moved == o.moved && sliders == o.sliders && buttons == o.buttons && yaw == o.yaw &&
               pitch == o.pitch && distance == o.distance && targetX == o.targetX && caption == o.caption;
    }
};

// A host without a plug-in: the panel a plug-in registered, a clock and a camera.
struct Host {
    Host()
    {
        panel.addSlider(15, "start(X)", -5.0f, 5.0f, 0.01f, 0.0f);
        panel.addSlider(16, "say \"hi\"", 0.0f, 1.0f, 0.1f, 0.5f);
        panel.addSlider(17, "start(X)", 0.0f, 9.0f, 1.0f, 3.0f);  // a label used twice
        panel.addButton(26, "save");
        panel.addButton(27, "two\nlines");
    }
    FrameState frame()
    {
        FrameRecord record;
        record.playing = clock.tick();
        FrameState state{clock.time(),    record.playing,   {}, {}, camera.yawDegrees, camera.pitchDegrees,
                         camera.distance, camera.target[0], ""};
        for (const Control& c : panel.controls()) {
            if (c.kind == ControlKind::Slider) {
                state.sliders.push_back(c.value);
            } else {
                state.buttons.push_back(c.pressed);
            }
        }
        last = record;
        return state;
    }
    ControlPanel panel;
    AnimationClock clock{0.1};
    Camera camera;
    FrameRecord last;
};

// What a user does before each frame, as the window would do it: straight to
// the panel, the clock and the camera.
const std::vector<std::function<void(Host&)>> kActions = {
    [](Host&) {},
    [](Host& h) { h.panel.setSlider(15, 1.0 / 3.0); },
    [](Host& h) {
        h.panel.setButton(26, true);
        h.panel.setSlider(16, 0.7);
    },
    [](Host& h) {
        h.panel.setButton(26, false);
        h.panel.setSlider(17, 8);
        h.panel.setButton(27, true);
    },
    [](Host& h) {
        h.panel.setButton(27, false);
        h.clock.play();
    },
    [](Host&) {},
    [](Host& h) { h.camera.orbit(-12.345678, 3.25); },
    [](Host& h) {
        h.camera.zoom(0.9);
        h.clock.rewind();
    },
    [](Host&) {},
    [](Host& h) { h.clock.pause(); },
    [](Host& h) { h.clock.stepOnce(); },
    [](Host& h) { h.clock.stepOnce(); },
    [](Host&) {},
    [](Host& h) { h.clock.rewind(); },
    [](Host& h) {
        h.clock.rewind();
        h.camera.target = {1, 2, 3};
    },  // a rewind at 0 changes nothing
};

TEST(SessionRecorder, WritesASessionThatReplaysEveryFrameAsItWas)
{
    ScopedTempDir dir{ScopedTempDir::Enter::No};
    Session started;
    // Names a bare word would lose: a # ends the line, a blank splits it.
    started.files = {
        {"temp.txt", "1 2 3\nsay \"x\" \\\n"}, {"empty", ""}, {"a#b", "x\n"}, {"my notes", ""}, {"q\"uote\\d", "y\n"}};
    Host live;
    live.camera = Camera(10, 20, 30, {-4.25, -2.5, -43.5});
    std::string error;
    auto recorder = SessionRecorder::open(dir.file("r.session"), live.panel, live.clock, live.camera, &started, nullptr,
                                          &error);
    ASSERT_TRUE(recorder) << error;
    std::vector<FrameState> shown;
    for (const auto& act : kActions) {
        act(live);
        recorder->beforeFrame();
        shown.push_back(live.frame());
        ASSERT_TRUE(recorder->afterFrame(live.last, &error)) << error;
        // Written as the run goes: a run killed here leaves every frame so far.
        ASSERT_EQ(readTextFile(dir.file("r.session")), recorder->text()) << "after frame " << shown.size();
    }
    ASSERT_TRUE(recorder->close(&error)) << error;
    const std::string text = readTextFile(dir.file("r.session"));
    EXPECT_EQ(text, recorder->text());

    // The first label's owner by its label, quotes escaped; the second
    // "start(X)" and the label with a line end by id.
    for (const char* expected : {"file temp.txt \"1 2 3\"\n", "file temp.txt \"say \\\"x\\\" \\\\\"\n", "file empty\n",
                                 "\ncamera 10 20 30 -4.25 -2.5 -43.5\n", "\nedit 1\n",
                                 "\nset \"start(X)\" 0.3333333333333333\n", "\nset \"say \\\"hi\\\"\" 0.7\n",
                                 "\nset 17 8\n", "\npress 27\n", "\nrelease \"save\"\n", "\nplay 2\n", "\nrewind\n"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << "no " << expected << " in:\n" << text;
    }

    Session session;
    ASSERT_TRUE(parseSession(text, "r.session", &session, &error)) << error << "\n" << text;
    ASSERT_EQ(session.files.size(), started.files.size());
    for (std::size_t i = 0; i < started.files.size(); ++i) {
        EXPECT_EQ(session.files[i].name, started.files[i].name);
        EXPECT_EQ(session.files[i].text, started.files[i].text);
    }
    Host replay;
    PanelButtonPresser buttons(replay.panel);
    SessionSteps steps;
    ASSERT_TRUE(sessionSteps(session, replay.clock.step(), &steps, &error)) << error;
    SessionRunner runner(session, steps, replay.panel, replay.clock, buttons, replay.camera);
    ASSERT_TRUE(runner.valid()) << runner.error();
    std::vector<FrameState> replayed;
    while (runner.nextFrame()) {
        replayed.push_back(replay.frame());
    }
    ASSERT_EQ(replayed.size(), shown.size()) << text;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_TRUE(replayed[i] == shown[i]) << "frame " << i << " differs; the recording:\n" << text;
    }
}

// Plays `text` on `host`, recording it into `path` with the runner's camera
// moves in view; a hand orbits the view before the frame `byHandAt` (a user's
// orbit, say; -1 for none). Returns each frame's state.
std::vector<FrameState> playRecorded(const std::string& text, const std::string& path, Host& host, int byHandAt,
                                     std::string* recording)
{
    Session session;
    SessionSteps steps;
    std::string error;
    EXPECT_TRUE(parseSession(text, "s", &session, &error) && sessionSteps(session, host.clock.step(), &steps, &error))
        << error;
    PanelButtonPresser buttons(host.panel);
    SessionRunner runner(session, steps, host.panel, host.clock, buttons, host.camera);
    auto recorder = SessionRecorder::open(path, host.panel, host.clock, host.camera, &session, &runner.cameraMove(),
                                          &error);
    EXPECT_TRUE(recorder) << error;
    std::vector<FrameState> shown;
    while (recorder && runner.nextFrame()) {
        if (static_cast<int>(shown.size()) == byHandAt) {
            host.camera.orbit(7.5, -2.25);
        }
        recorder->beforeFrame();
        shown.push_back(host.frame());
        shown.back().caption = host.last.caption = runner.caption();
        EXPECT_TRUE(recorder->afterFrame(host.last, &error)) << error;
    }
    EXPECT_TRUE(recorder && recorder->close(&error)) << error;
    *recording = readTextFile(path);
    return shown;
}

// Replays `recording` on a fresh host, recording the replay into `path`:
// each frame as `shown`. Returns the replay's own recording.
std::string expectReplays(const std::string& recording, const std::string& path, const std::vector<FrameState>& shown)
{
    Host replay;
    std::string rerecording;
    const std::vector<FrameState> replayed = playRecorded(recording, path, replay, -1, &rerecording);
    EXPECT_EQ(replayed.size(), shown.size());
    for (std::size_t i = 0; i < shown.size() && i < replayed.size(); ++i) {
        EXPECT_TRUE(replayed[i] == shown[i]) << "frame " << i << " differs; the recording:\n" << recording;
    }
    return rerecording;
}

// A camera line's move is written as one line, and replays view for view;
// a view moved by hand during it is written view by view from there on, and
// replays too.
TEST(SessionRecorder, WritesACameraMoveAsOneLineAndAMoveTouchedByHandViewByView)
{
    ScopedTempDir dir{ScopedTempDir::Enter::No};
    const std::string text = "camera 10 20 30 1 2 3\nedit 1\ncamera 40 10 20 5 -2 3 over 5\nedit 3\nplay 4\n"
                             "camera 0 20 9 over 0.2s\nedit 1\ncamera 5 5 5 over 1\nedit 2\n";
    for (const int byHandAt : {-1, 3}) {
        Host live;
        std::string recording;
        const std::vector<FrameState> shown = playRecorded(text, dir.file("r.session"), live, byHandAt, &recording);
        ASSERT_EQ(shown.size(), 11u);
        const auto has = [&](const std::string& line) { return recording.find(line) != std::string::npos; };
        if (byHandAt < 0) {
            // A move without a target ends on the fitted view's (here the plain one's).
            EXPECT_TRUE(has("\ncamera 40 10 20 5 -2 3 over 5\nedit 3\nplay 4\ncamera 0 20 9 0 0 0 over 2\nedit 1\n"
                            "camera 5 5 5 0 0 0 over 1\nedit 2\n"))
                << recording;
        } else {
            // Begun as a move; from the hand's frame on, each view of it.
            EXPECT_TRUE(has("\ncamera 40 10 20 5 -2 3 over 5\nedit 2\ncamera ")) << recording;
            EXPECT_TRUE(has("\ncamera 40 10 20 5 -2 3\nplay 3\n")) << "the move's last view:\n" << recording;
        }
        expectReplays(recording, dir.file("again.session"), shown);
    }
}

// An eased move is written as its one line, and the captions as the lines
// that show them frame for frame; both replay exactly, and a recording of
// the replay is the recording itself.
TEST(SessionRecorder, WritesAnEasedMoveAndTheCaptionsSoThatTheyReplayExactly)
{
    ScopedTempDir dir{ScopedTempDir::Enter::No};
    const std::string text = "camera 10 20 30 1 2 3\ncaption \"placing \\\"A\\\"\"\nedit 2\n"
                             "camera 70 -10 12 4 -2 3 over 7 ease\ncaption \"hopping\" for 3\nplay 4\n"
                             "caption \"falling\"\nplay 2\ncaption off\nedit 1\n";
    Host live;
    std::string recording;
    const std::vector<FrameState> shown = playRecorded(text, dir.file("r.session"), live, -1, &recording);
    ASSERT_EQ(shown.size(), 9u);
    EXPECT_NE(recording.find("\ncaption \"placing \\\"A\\\"\"\nedit 2\ncamera 70 -10 12 4 -2 3 over 7 ease\n"
                             "caption \"hopping\"\nplay 3\ncaption off\nplay 1\ncaption \"falling\"\nplay 2\n"
                             "caption off\nedit 1\n"),
              std::string::npos)
        << recording;
    EXPECT_LT(shown[2].yaw - shown[1].yaw, 60.0 / 7 / 2) << "eased: its first step well short of a linear one";
    EXPECT_EQ(expectReplays(recording, dir.file("again.session"), shown), recording);
}

TEST(SessionRecorder, RefusesAPathItCannotCreate)
{
    ScopedTempDir dir{ScopedTempDir::Enter::No};
    Host host;
    std::string error;
    EXPECT_FALSE(SessionRecorder::open(dir.file("no/such/r.session"), host.panel, host.clock, host.camera, nullptr,
                                       nullptr, &error));
    EXPECT_EQ(error, "cannot create " + dir.file("no/such/r.session") + ": No such file or directory");
}

}  // namespace
