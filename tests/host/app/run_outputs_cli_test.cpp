// What modeler-host's outputs hold when a run ends otherwise than done: a
// crash of the plug-in, a stop asked for, the host's own text going nowhere.

#include <signal.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/session/session.h"
#include "host/session/session_parser.h"
#include "host/session/session_steps.h"
#include "tests/host/support/host_process.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kHost = MODELER_HOST_EXECUTABLE;
const std::string kModeler = MODELER_LIBRARY;
const std::string kPlugins = TEST_PLUGIN_DIR;
const std::string kCrashPlugin = kPlugins + "/libcrash_plugin.so";

HostRun crashPluginRun(const ScopedTempDir& dir, const std::vector<std::string>& args,
                       const std::vector<std::string>& env)
{
    HostInvocation call;
    call.args = {kHost, "--headless", "--no-progress", "--modeler", kModeler, "--size", "32x24", "--samples", "1"};
    call.args.insert(call.args.end(), args.begin(), args.end());
    call.args.push_back(kCrashPlugin);
    call.workdir = dir.path();
    call.setEnv = env;
    return runProcess(call);
}

// Frames a recording replays, as the host would count them.
long long framesOf(const std::string& recording)
{
    Session session;
    SessionSteps steps;
    std::string error;
    if (!parseSession(recording, "recording", &session, &error) || !sessionSteps(session, 1.0 / 60, &steps, &error)) {
        ADD_FAILURE() << error << "\n" << recording;
        return -1;
    }
    return steps.frames;
}

// The trace and the recording are written as the run goes, each frame whole
// before the next is drawn: a run the plug-in kills leaves every frame drawn
// in both, and the recording replays them as they were.
TEST(RunOutputsCli, ACrashedRunLeavesTheTraceAndTheRecordingUpToItsLastWholeFrame)
{
    const struct {
        const char* signal;
        int number;
    } cases[] = {{"SEGV", SIGSEGV}, {"ABRT", SIGABRT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        ScopedTempDir dir{ScopedTempDir::Enter::No};
        writeTextFile(dir.file("s.session"), "edit 2\nplay 6\n");
        // Five frames drawn, the sixth crashes; a view of the run's own, so
        // that no measuring repaint comes before them.
        const HostRun crashed = crashPluginRun(
            dir, {"--session", "s.session", "--camera", "0,15,10,0,0,0", "--trace", "t.csv", "--record", "r.session"},
            {"CRASH_IN=redraw_driver", "CRASH_AFTER=5", std::string("CRASH_SIGNAL=") + c.signal});
        EXPECT_EQ(crashed.signal, c.number) << crashed.err;
        const std::string trace = readTextFile(dir.file("t.csv"));
        EXPECT_EQ(trace, "frame,time,mode,call,kind,arg1,arg2,arg3,x,y,z\n"
                         "0,0.000000,editing,,,,,,,,\n"
                         "1,0.000000,editing,,,,,,,,\n"
                         "2,0.016667,playing,,,,,,,,\n"
                         "3,0.033333,playing,,,,,,,,\n"
                         "4,0.050000,playing,,,,,,,,\n");
        const std::string recording = readTextFile(dir.file("r.session"));
        EXPECT_EQ(framesOf(recording), 5) << recording;

        const HostRun replayed = crashPluginRun(dir, {"--session", "r.session", "--trace", "again.csv"}, {});
        EXPECT_EQ(replayed.status, 0) << replayed.err;
        EXPECT_EQ(readTextFile(dir.file("again.csv")), trace) << "the recording:\n" << recording;
    }
}

TEST(RunOutputsCli, AStopAfterOneFrameSaysOneFrame)
{
    ScopedTempDir dir{ScopedTempDir::Enter::No};
    writeTextFile(dir.file("s.session"), "edit 5\n");
    // The plug-in asks for the stop itself, while the first frame is drawn.
    const HostRun run = crashPluginRun(dir, {"--session", "s.session", "--trace", "t.csv"},
                                       {"CRASH_IN=redraw_driver", "CRASH_SIGNAL=INT"});
    EXPECT_EQ(run.status, 128 + SIGINT) << run.err;
    EXPECT_NE(run.err.find("stopped by SIGINT after 1 frame;"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("wrote t.csv (1 frame)"), std::string::npos) << run.out;
}

// What the host prints on stdout is an output like any other: when it cannot
// be written the run fails, saying so, rather than ending with 0.
TEST(RunOutputsCli, TheHostsOwnTextIntoAFullDeviceFailsTheRun)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--help"},
        {"--version"},
        {"--print-demo"},
        {"--headless", "--modeler", kModeler, "--list-controls", kPlugins + "/libprobe_plugin.so"},
    };
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args[3] : ""));
        ScopedTempDir dir{ScopedTempDir::Enter::No};
        HostInvocation call;
        call.args = {"/bin/sh", "-c", "exec \"$0\" \"$@\" > /dev/full", kHost};
        call.args.insert(call.args.end(), args.begin(), args.end());
        call.workdir = dir.path();
        const HostRun run = runProcess(call);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("modeler-host: cannot write stdout: No space left on device"), std::string::npos)
            << run.err;
    }
}

}  // namespace
