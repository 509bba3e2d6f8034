// modeler-host ended abnormally, and with plug-ins that misbehave: what each
// run leaves behind is whole or named, and its end is said on stderr.

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/support/gif_reader.h"
#include "tests/host/support/host_process.h"
#include "tests/host/support/whole_outputs.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kHost = MODELER_HOST_EXECUTABLE;
const std::string kModeler = MODELER_LIBRARY;
const std::string kHostile = std::string(TEST_PLUGIN_DIR) + "/libhostile_plugin.so";
const std::string kProbe = std::string(TEST_PLUGIN_DIR) + "/libprobe_plugin.so";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class AbnormalEnd : public ::testing::Test {
protected:
    HostInvocation call(const std::string& mode, const std::string& sessionText, std::vector<std::string> args,
                        const std::string& plugin = kHostile)
    {
        writeTextFile(dir_.file("s.session"), sessionText);
        HostInvocation invocation;
        // A view of the run's own: no measuring repaint comes before the
        // frames the plug-in counts.
        invocation.args = {kHost,   "--headless", "--modeler",     kModeler,    "--size",
                           "32x32", "--camera",   "0,15,10,0,0,0", "--session", dir_.file("s.session")};
        invocation.args.insert(invocation.args.end(), args.begin(), args.end());
        invocation.args.push_back(plugin);
        invocation.workdir = dir_.path();
        invocation.setEnv = {"HOSTILE=" + mode, "HOSTILE_LOG=" + dir_.file("frames.log"),
                             "PROBE_LOG=" + dir_.file("frames.log")};
        invocation.timeoutSeconds = 60;
        return invocation;
    }

    // Waits until the plug-in has begun `frames` frames.
    void waitForFrames(std::size_t frames) { waitForLines(dir_.file("frames.log"), frames); }

    int wholeGifFrames(const std::string& name) const { return ::wholeGifFrames(dir_.file(name)); }
    int wholeTraceFrames(const std::string& name) const { return ::wholeTraceFrames(dir_.file(name)); }

    ScopedTempDir dir_{ScopedTempDir::Enter::No};
};

// A plug-in that ends the process from an entry point does not end the run
// as a success: the outputs are closed whole with the frames drawn before,
// the recording replays them, and the line says who did it and how.
TEST_F(AbnormalEnd, APluginEndingTheProcessInAnEntryPointLeavesWholeOutputsAndExits3)
{
    const struct {
        const char* mode;
        const char* entryPoint;
        const char* how;
        int frames;  // drawn whole before the plug-in ended the process
    } cases[] = {{"exit", "redraw_driver", "exit(0)", 3},
                 {"_exit", "redraw_driver", "_exit(0)", 3},
                 {"exit-in-init", "init", "exit(0)", -1}};
    for (const auto& c : cases) {
        std::remove(dir_.file("a.gif").c_str());
        // At 1/30 s a frame, every frame drawn is one of the GIF's.
        const HostRun run = runProcess(call(
            c.mode, "edit 10\n",
            {"--gif", "a.gif", "--gif-every", "1", "--step", "1/30", "--trace", "t.csv", "--record", "r.session"}));
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(run.status, 3) << run.err;
        EXPECT_TRUE(contains(run.err, std::string("the plug-in ended the process with ") + c.how +
                                          " in its entry point " + c.entryPoint))
            << run.err;
        if (c.frames < 0) {
            EXPECT_FALSE(fileExists(dir_.file("a.gif"))) << "no output is made before init is over";
            continue;
        }
        EXPECT_EQ(wholeGifFrames("a.gif"), c.frames);
        EXPECT_EQ(wholeTraceFrames("t.csv"), c.frames);
        EXPECT_TRUE(contains(readTextFile(dir_.file("r.session")), "edit " + std::to_string(c.frames) + "\n"));
        EXPECT_TRUE(contains(run.out, "wrote a.gif (" + std::to_string(c.frames) + " frames)")) << run.out;
    }
}

// SIGHUP stops the run as SIGINT and SIGTERM do: the frame finished, the
// outputs whole, the status 128 + the signal.
TEST_F(AbnormalEnd, SighupStopsTheRunWithWholeOutputs)
{
    RunningHost running(call("", "edit 10000000\n", {"--gif", "a.gif", "--trace", "t.csv"}, kProbe));
    waitForFrames(5);
    ASSERT_EQ(kill(running.pid(), SIGHUP), 0);
    const HostRun run = running.wait();
    EXPECT_EQ(run.status, 128 + SIGHUP) << run.err;
    EXPECT_TRUE(contains(run.err, "stopped by SIGHUP after ")) << run.err;
    const int drawn = wholeTraceFrames("t.csv");
    EXPECT_GE(drawn, 5);
    EXPECT_EQ(wholeGifFrames("a.gif"), (drawn + 1) / 2);
}

// A seek's hidden replay is frames like any other: the first stop signal
// ends it (a seek of ten million frames would run for half an hour), and
// the frame reached is drawn and closed whole in the outputs.
TEST_F(AbnormalEnd, TheFirstStopSignalEndsASeeksReplay)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        std::remove(dir_.file("frames.log").c_str());
        RunningHost running(call("", "seek 9999990\n", {"--gif", "a.gif", "--trace", "t.csv"}, kProbe));
        waitForFrames(5);
        ASSERT_EQ(kill(running.pid(), signal), 0);
        const HostRun run = running.wait();
        EXPECT_EQ(run.status, 128 + signal) << run.err;
        EXPECT_TRUE(contains(run.err, std::string("stopped by ") +
                                          (signal == SIGINT    ? "SIGINT"
                                           : signal == SIGTERM ? "SIGTERM"
                                                               : "SIGHUP") +
                                          " after "))
            << run.err;
        EXPECT_EQ(wholeTraceFrames("t.csv"), 1) << "the frame the replay reached";
        EXPECT_EQ(wholeGifFrames("a.gif"), 1);
    }
}

// The trace's reader going away (`--trace - | head`) stops the run like
// SIGINT: every other output closed whole, the reason said on stderr.
TEST_F(AbnormalEnd, AClosedStandardOutputStopsTheRunAndTheOtherOutputsAreWhole)
{
    HostInvocation invocation = call("", "edit 10000000\n", {"--gif", "a.gif", "--record", "r.session", "--trace", "-"},
                                     kProbe);
    // The host's status from the pipeline, which bash keeps.
    invocation.args.insert(invocation.args.begin(),
                           {"/bin/bash", "-c", "\"$@\" | head -c 100 > /dev/null; exit ${PIPESTATUS[0]}", "pipe"});
    const HostRun run = runProcess(invocation);
    EXPECT_EQ(run.status, 128 + SIGPIPE) << run.err;
    EXPECT_TRUE(contains(run.err, "stopped by SIGPIPE after ")) << run.err;
    EXPECT_TRUE(contains(run.err, "cannot write stdout")) << "the cut output is named: " << run.err;
    const int gifFrames = wholeGifFrames("a.gif");
    EXPECT_GE(gifFrames, 1);
    const std::string recording = readTextFile(dir_.file("r.session"));
    EXPECT_TRUE(contains(recording, "edit ")) << recording;
    EXPECT_EQ(recording.back(), '\n');
}

// A plug-in that never returns cannot hold the host: the second stop signal
// ends it at once, naming the entry point and how long it had run, and the
// outputs it leaves incomplete.
TEST_F(AbnormalEnd, ASecondStopSignalEndsAHungPluginAtOnce)
{
    for (const int second : {SIGINT, SIGTERM}) {
        std::remove(dir_.file("frames.log").c_str());
        HostInvocation invocation = call("hang", "edit 100\n", {"--gif", "a.gif", "--trace", "t.csv"});
        invocation.timeoutSeconds = 20;
        RunningHost running(invocation);
        waitForFrames(4);  // the fourth is the one that hangs
        ASSERT_EQ(kill(running.pid(), SIGINT), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_EQ(kill(running.pid(), second), 0);
        const HostRun run = running.wait();
        EXPECT_EQ(run.status, 128 + second) << run.err;
        EXPECT_TRUE(contains(run.err, "the plug-in's entry point redraw_driver has not returned for ")) << run.err;
        EXPECT_TRUE(contains(run.err, "ended at once; a.gif and t.csv are left incomplete")) << run.err;
    }
}

// A stop asked for while the plug-in's init runs (a million registrations,
// say) ends the run once init returns, before any output is made.
TEST_F(AbnormalEnd, AStopDuringInitEndsTheRunBeforeItsFirstFrame)
{
    HostInvocation invocation = call("sigint-in-init", "edit 10\n", {"--gif", "a.gif"});
    invocation.setEnv.push_back("HOSTILE_CONTROLS=100000");
    const HostRun run = runProcess(invocation);
    EXPECT_EQ(run.status, 128 + SIGINT) << run.err;
    EXPECT_TRUE(contains(run.err, "stopped by SIGINT during the plug-in's init; no frame drawn")) << run.err;
    EXPECT_FALSE(fileExists(dir_.file("a.gif")));
    EXPECT_TRUE(readTextFile(dir_.file("frames.log")).empty());
}

// The model's name must fit the boundary's 256 bytes with its zero; one that
// does not is refused (exit 2, naming the entry point), however far past the
// buffer the plug-in wrote.
TEST_F(AbnormalEnd, AModelNameThatDoesNotFitItsBufferIsRefused)
{
    const struct {
        const char* mode;
        const char* why;
    } cases[] = {{"name=256", "wrote past the end of its 256-byte buffer"},
                 {"name=300", "wrote past the end of its 256-byte buffer"},
                 {"name=65536", "wrote past the end of its 256-byte buffer"},
                 {"unterminated-name", "left the name without a terminating zero"}};
    for (const auto& c : cases) {
        const HostRun run = runProcess(call(c.mode, "edit 2\n", {}));
        EXPECT_EQ(run.status, 2) << c.mode << ": " << run.err;
        EXPECT_TRUE(contains(run.err, std::string("plug-in refused: getExportModelName ") + c.why))
            << c.mode << ": " << run.err;
    }
    const HostRun fits = runProcess(call("name=255", "edit 2\n", {"--list-controls"}));
    EXPECT_EQ(fits.status, 0) << fits.err;
    EXPECT_TRUE(contains(fits.out, "model \"" + std::string(255, 'n') + "\"")) << fits.out;
}

// With the trace on stdout, stdout holds the trace and nothing else: what
// the plug-in prints, through stdio or write(2), goes to stderr.
TEST_F(AbnormalEnd, TheTraceOnStandardOutputIsTheHostsAlone)
{
    const HostRun run = runProcess(call("chatter", "edit 3\n", {"--trace", "-"}));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> rows = lines(run.out);
    ASSERT_EQ(rows.size(), 4u) << run.out;
    EXPECT_EQ(rows[0], "frame,time,mode,call,kind,arg1,arg2,arg3,x,y,z");
    for (const std::string& row : rows) {
        EXPECT_EQ(std::count(row.begin(), row.end(), ','), 10) << row;
    }
    EXPECT_TRUE(contains(run.err, "plug-in chatter from init"));
    EXPECT_TRUE(contains(run.err, "plug-in chatter from redraw_driver"));
    EXPECT_TRUE(contains(run.err, "plug-in raw write"));
}

// A slider registered with a NaN initial value holds a number the session
// language can write: the recording replays.
TEST_F(AbnormalEnd, ARecordingWithASliderRegisteredAsNanReplays)
{
    const HostRun recorded = runProcess(call("nan-slider", "edit 2\nplay 2\n", {"--record", "r.session"}));
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    const std::string recording = readTextFile(dir_.file("r.session"));
    EXPECT_FALSE(contains(recording, "nan")) << recording;
    const HostRun replayed = runProcess(call("nan-slider", recording + "set \"nanny\" 0.5\nedit 1\n", {}));
    EXPECT_EQ(replayed.status, 0) << replayed.err;
}

}  // namespace
