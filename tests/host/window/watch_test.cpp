// --watch under a real rebuild: a plug-in's source written into a
// temporary folder, built with the C compiler, run in a window on an X
// server of the test's own, then rebuilt while the window runs. A good
// build replaces the running one with the panel's value and the frame
// kept; a build that breaks (it does not load, or its init crashes,
// exits or returns false) leaves the running one drawing, the reason shown in the window
// and on stderr; the next good build loads again.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/support/host_process.h"
#include "tests/host/support/own_x_server.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kHost = MODELER_HOST_EXECUTABLE;
const std::string kModeler = MODELER_LIBRARY;

// A plug-in that logs, every repaint, its build, its panel and the clock.
// BUILD numbers the build; INITIAL is the slider's initial value; SPEED
// adds a second slider; the others break it.
const char* const kSource = R"(
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "host_boundary.h"
static AddSliderFn addSlider;
static GetSliderValueFn sliderValue;
static GetAnimationTimeFn animationTime;
#ifdef OLD_BOUNDARY
const JellyBoundaryVersion jellyBoundaryVersion = {0, 4};
#endif
#ifdef UNDEFINED_SYMBOL
extern void nowhere(void);
#endif
void patchControl(AnyHostFn a, AddSliderFn s, AddButtonFn b, AnyHostFn c, GetSliderValueFn v, AnyHostFn d,
                  GetButtonStateFn e, GetAnimationTimeFn t, AnyHostFn f, AnyHostFn g)
{
    addSlider = s;
    sliderValue = v;
    animationTime = t;
}
void getExportModelName(char* name) { strcpy(name, "watched"); }
void assignID(int id) { (void)id; }
bool init(void)
{
#ifdef CRASH_IN_INIT
    *(volatile int*)0 = 1;
#endif
#ifdef EXIT_IN_INIT
    exit(0);
#endif
#ifdef UNDEFINED_SYMBOL
    nowhere();
#endif
    addSlider(1, "size", 0, 10, 0.5f, INITIAL);
#ifdef SPEED
    addSlider(2, "speed", 0, 5, 0.5f, 2.5f);
#endif
#ifdef INIT_FAILS
    return false;
#endif
    return true;
}
#ifndef NO_REDRAW
void redraw_driver(int id, int unused)
{
    FILE* log = fopen(getenv("WATCH_LOG"), "a");
    fprintf(log, "build=%d size=%g time=%g", BUILD, sliderValue(1, 1), animationTime());
#ifdef SPEED
    fprintf(log, " speed=%g", sliderValue(1, 2));
#endif
    fprintf(log, "\n");
    fclose(log);
}
#endif
)";

class Watch : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(server_.display().empty()) << "Xvfb did not start";
        writeTextFile(dir_.file("watched.c"), kSource);
        // Twenty frames played, then the clock stands: the frame to keep.
        writeTextFile(dir_.file("still.session"), "play 20\npause\n");
    }

    // Builds the plug-in in place, as a build in the user's folder does.
    void build(const std::vector<std::string>& defines)
    {
        HostInvocation call;
        call.args = {C_COMPILER, "-shared", "-fPIC", "-I", BOUNDARY_DIR};
        for (const std::string& define : defines) {
            call.args.push_back("-D" + define);
        }
        call.args.insert(call.args.end(), {"-o", plugin(), dir_.file("watched.c")});
        call.workdir = dir_.path();
        const HostRun run = runProcess(call);
        ASSERT_EQ(run.status, 0) << "the compiler failed: " << run.err;
    }

    std::string plugin() const { return dir_.file("libwatched.so"); }

    void start()
    {
        HostInvocation call;
        call.args = {kHost,   "--window", "--size",    "640x480", "--watch",   "--list-controls",
                     "--set", "size=7",   "--modeler", kModeler,  "--session", dir_.file("still.session"),
                     plugin()};
        call.workdir = dir_.path();
        call.keepDisplay = true;
        call.setEnv = {"DISPLAY=" + server_.display(), "WATCH_LOG=" + dir_.file("watch.log")};
        call.timeoutSeconds = 240;
        host_ = std::make_unique<RunningHost>(call);
    }

    std::string lastLogLine() const
    {
        const std::vector<std::string> logged = lines(readTextFile(dir_.file("watch.log")));
        return logged.empty() ? "" : logged.back();
    }

    std::size_t logLines() const { return lines(readTextFile(dir_.file("watch.log"))).size(); }

    // How often stderr holds `text` so far.
    std::size_t saidTimes(const std::string& text) const
    {
        const std::string err = host_->errSoFar();
        std::size_t count = 0;
        for (std::size_t at = 0; (at = err.find(text, at)) != std::string::npos; at += text.size()) {
            ++count;
        }
        return count;
    }

    // Waits (generously: builds and checks run on a loaded machine) until
    // `done`, failing the test if it never is.
    template <typename Done>
    bool waitFor(Done done, const std::string& what)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "timed out waiting for " << what << "; last logged: " << lastLogLine() << "\nstderr:\n"
                              << host_->errSoFar();
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    ScopedTempDir dir_{ScopedTempDir::Enter::No};
    OwnXServer server_;
    std::unique_ptr<RunningHost> host_;
};

// The line a build that stands still at the session's last frame logs.
std::string stillLine(int build, const std::string& time, bool speed)
{
    return "build=" + std::to_string(build) + " size=7 time=" + time + (speed ? " speed=2.5" : "");
}

TEST_F(Watch, ARebuildRunsInTheWindowWithThePanelAndTheFrameKeptAndABrokenOneLeavesItRunning)
{
    build({"BUILD=1", "INITIAL=3"});
    start();
    // The session is over once the clock has stood for a few frames.
    ASSERT_TRUE(waitFor([this] { return logLines() > 30; }, "the session's frames"));
    const std::string still = lastLogLine();
    const std::string time = still.substr(still.find("time=") + 5);
    ASSERT_EQ(still, stillLine(1, time, false));
    ASSERT_NE(time, "0");

    // A new initial value, and a slider more: the set value is kept, the
    // new slider starts at its own, and the frame is the one shown before.
    build({"BUILD=2", "INITIAL=5", "SPEED"});
    ASSERT_TRUE(
        waitFor([this] { return saidTimes("modeler-host: reloaded libwatched.so in ") == 1; }, "the reload's line"));
    ASSERT_TRUE(waitFor([&] { return lastLogLine() == stillLine(2, time, true); }, "build 2 at the same frame"));
    EXPECT_TRUE(waitFor(
        [this] {
            return host_->outSoFar().find("window shows notice \"reloaded libwatched.so in ") != std::string::npos;
        },
        "the reload shown in the window"));

    // Each build that breaks is refused with its reason; build 2 draws on.
    const struct {
        const char* breaks;
        std::string reason;
    } broken[] = {
        {"NO_REDRAW", "plug-in " + plugin() + ": missing entry point \"redraw_driver\""},
        // The loader's own message, naming the user's file, not the copy.
        {"UNDEFINED_SYMBOL", "plug-in " + plugin() + ": cannot load: " + plugin() + ": undefined symbol: nowhere"},
        {"OLD_BOUNDARY", "plug-in " + plugin() + ": declares boundary 0.4, which this host"},
        {"CRASH_IN_INIT", "the plug-in crashed in its entry point init: SIGSEGV"},
        {"EXIT_IN_INIT", "the plug-in ended the process with exit(0) in its entry point init"},
        {"INIT_FAILS", "the plug-in's init returned false"},
    };
    for (const auto& build3 : broken) {
        SCOPED_TRACE(build3.breaks);
        const std::string refused = "modeler-host: libwatched.so not reloaded: " + build3.reason;
        build({"BUILD=3", "INITIAL=5", "SPEED", build3.breaks});
        ASSERT_TRUE(waitFor([&] { return saidTimes(refused) == 1; }, "the refusal's line"));
        const std::size_t logged = logLines();
        ASSERT_TRUE(waitFor([&] { return logLines() > logged + 5; }, "frames after the refusal"));
        EXPECT_EQ(lastLogLine(), stillLine(2, time, true));
    }
    const std::string shown = host_->outSoFar();
    EXPECT_NE(shown.find("window shows notice \"libwatched.so not reloaded: plug-in " + plugin() +
                         ": missing entry point \\\"redraw_driver\\\""),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("window shows notice \"libwatched.so not reloaded: the plug-in crashed"), std::string::npos)
        << shown;

    // Fixed: loaded again, still at the same frame with the same panel.
    build({"BUILD=4", "INITIAL=5", "SPEED"});
    ASSERT_TRUE(waitFor([this] { return saidTimes("modeler-host: reloaded libwatched.so in ") == 2; },
                        "the second reload's line"));
    ASSERT_TRUE(waitFor([&] { return lastLogLine() == stillLine(4, time, true); }, "build 4 at the same frame"));

    kill(host_->pid(), SIGTERM);
    const HostRun run = host_->wait();
    EXPECT_EQ(run.status, 128 + SIGTERM) << run.err;
    EXPECT_EQ(run.signal, 0);
}

}  // namespace
