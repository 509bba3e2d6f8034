// modeler-host under ends it did not decide: a plug-in's threads that end
// the process, crash or call back; an exit handler, a fork, ignored stop
// signals, closed standard streams, an exception out of an entry point; and
// the resource limits `ulimit -f`, `-s` and `-v`. Each run is the host as a
// process; each end is a failure said on stderr, naming what is left where.

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/support/gif_reader.h"
#include "tests/host/support/host_process.h"
#include "tests/host/support/video_reading.h"
#include "tests/host/support/whole_outputs.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kHost = MODELER_HOST_EXECUTABLE;
const std::string kModeler = MODELER_LIBRARY;
const std::string kHostile = std::string(TEST_PLUGIN_DIR) + "/libhostile_plugin.so";
const std::string kCrash = std::string(TEST_PLUGIN_DIR) + "/libcrash_plugin.so";

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's shadow reservations fill any address-space limit, and its
// frames outgrow a small stack before the host's first line runs.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// "a.gif (7 frames)" from "wrote a.gif (7 frames)": the frames the host says it wrote.
int framesSaid(const std::string& out, const std::string& name)
{
    const std::string said = "wrote " + name + " (";
    const std::size_t at = out.find(said);
    return at == std::string::npos ? -1 : std::stoi(out.substr(at + said.size()));
}

class EndsFromTheSide : public ::testing::Test {
protected:
    // `prefix`: a shell line the host is exec'd from ("ulimit -f 2"), or empty.
    HostInvocation call(const std::string& mode, const std::string& sessionText, std::vector<std::string> args,
                        const std::string& prefix = "", const std::string& plugin = kHostile,
                        const std::string& size = "32x32")
    {
        writeTextFile(dir_.file("s.session"), sessionText);
        HostInvocation invocation;
        if (!prefix.empty()) {
            invocation.args = {"/bin/sh", "-c", prefix + "; exec \"$@\"", "sh"};
        }
        invocation.args.insert(invocation.args.end(),
                               {kHost, "--headless", "--no-progress", "--modeler", kModeler, "--size", size, "--camera",
                                "0,15,10,0,0,0", "--session", dir_.file("s.session")});
        invocation.args.insert(invocation.args.end(), args.begin(), args.end());
        if (!plugin.empty()) {
            invocation.args.push_back(plugin);
        }
        invocation.workdir = dir_.path();
        invocation.setEnv = {"HOSTILE=" + mode, "HOSTILE_LOG=" + dir_.file("frames.log")};
        invocation.timeoutSeconds = 60;
        return invocation;
    }

    // Waits until the plug-in has begun `frames` frames.
    void waitForFrames(std::size_t frames) { waitForLines(dir_.file("frames.log"), frames); }

    int wholeGifFrames(const std::string& name) const { return ::wholeGifFrames(dir_.file(name)); }
    int wholeTraceFrames(const std::string& name) const { return ::wholeTraceFrames(dir_.file(name)); }

    ScopedTempDir dir_{ScopedTempDir::Enter::No};
};

// A thread of the plug-in that calls exit(0) or _exit(0) while the drawing
// thread goes on: the frame drawn is finished, every output closed whole
// with the frames drawn (the .mp4 decodes), and the run fails with 3.
TEST_F(EndsFromTheSide, AThreadEndingTheProcessFailsTheRunAndLeavesWholeOutputs)
{
    for (const std::string how : {"exit", "_exit"}) {
        SCOPED_TRACE(how);
        const HostRun run = runProcess(
            call("thread-" + how, "edit 100\n",
                 {"--gif", "a.gif", "--gif-every", "1", "--step", "1/30", "--trace", "t.csv", "--video", "v.mp4"}));
        EXPECT_EQ(run.status, 3) << run.err;
        EXPECT_TRUE(
            contains(run.err, "modeler-host: a thread of the plug-in ended the process with " + how + "(0) after "))
            << run.err;
        const int drawn = wholeTraceFrames("t.csv");
        EXPECT_GE(drawn, 4) << "the thread starts in the fourth frame";
        EXPECT_LT(drawn, 100);
        EXPECT_EQ(wholeGifFrames("a.gif"), drawn);
        EXPECT_EQ(framesSaid(run.out, "a.gif"), drawn) << run.out;
        VideoContents video;
        std::string error;
        ASSERT_TRUE(readVideo(dir_.file("v.mp4"), &video, &error)) << error;
        EXPECT_EQ(static_cast<int>(video.frames.size()), drawn);
    }
}

// The same thread, waited for by the entry point that started it: the
// drawing thread never comes back, so the host ends at once, naming the
// outputs it leaves incomplete.
TEST_F(EndsFromTheSide, AThreadEndingTheProcessWhileItsEntryPointWaitsEndsAtOnceNamingTheOutputs)
{
    const HostRun run = runProcess(call("thread-exit-joined", "edit 100\n", {"--gif", "a.gif", "--trace", "t.csv"}));
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_TRUE(contains(run.err, "modeler-host: a thread of the plug-in ended the process with exit(0) while its "
                                  "entry point redraw_driver held the drawing thread; ended at once; a.gif and "
                                  "t.csv are left incomplete"))
        << run.err;
}

// A crash on a thread of the plug-in, or in an entry point, is named with
// the outputs it leaves; the signal still ends the host.
TEST_F(EndsFromTheSide, ACrashOnAThreadOrInAnEntryPointNamesTheOutputsLeft)
{
    const HostRun onThread = runProcess(call("thread-crash", "edit 100\n", {"--gif", "a.gif", "--trace", "t.csv"}));
    EXPECT_EQ(onThread.signal, SIGSEGV) << onThread.err;
    EXPECT_TRUE(contains(onThread.err, "modeler-host: a thread of the plug-in crashed: SIGSEGV (invalid memory "
                                       "access); a.gif and t.csv are left incomplete"))
        << onThread.err;

    HostInvocation inEntryPoint = call("", "edit 100\n", {"--gif", "a.gif"}, "", kCrash);
    inEntryPoint.setEnv = {"CRASH_IN=redraw_driver", "CRASH_AFTER=3"};
    const HostRun crashed = runProcess(inEntryPoint);
    EXPECT_EQ(crashed.signal, SIGSEGV) << crashed.err;
    EXPECT_TRUE(contains(crashed.err, "modeler-host: the plug-in crashed in its entry point redraw_driver: SIGSEGV "
                                      "(invalid memory access); a.gif is left incomplete"))
        << crashed.err;
}

// The callbacks serve the thread that calls the entry points: a call from
// another is refused with one warning per callback (modeler-validate relies
// on its wording), and a slider registered there is not made.
TEST_F(EndsFromTheSide, CallbacksFromAnotherThreadAreRefusedWithAWarning)
{
    const HostRun run = runProcess(call("thread-callbacks", "edit 2\n", {"--list-controls"}));
    EXPECT_EQ(run.status, 0) << run.err;
    for (const char* callback : {"getSliderValue", "getAnimationTime", "addSlider"}) {
        EXPECT_TRUE(contains(run.err, std::string("modeler-host: warning: plug-in called ") + callback +
                                          " from a thread other than the one that calls its entry points; the call "
                                          "is refused"))
            << callback << ": " << run.err;
    }
    EXPECT_TRUE(contains(run.out, "\"own\"")) << run.out;
    EXPECT_FALSE(contains(run.out, "stray")) << run.out;
}

// An exit handler of the plug-in's that calls _exit(0) once the host has
// ended a refused run with 2 does not turn it into a success.
TEST_F(EndsFromTheSide, AnExitHandlerCannotTurnAFailedRunIntoSuccess)
{
    const HostRun run = runProcess(call("atexit-_exit", "edit 2\nset nosuch 1\n", {"--gif", "a.gif"}));
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_TRUE(contains(run.err, "registered no control \"nosuch\"")) << run.err;
    EXPECT_TRUE(contains(run.err, "modeler-host: _exit(0) was called after the host had ended the run with status 2"))
        << run.err;
}

// A child the plug-in forks in init and leaves running holds neither the
// host's standard output nor its error: a pipeline over the host returns
// when the host does.
TEST_F(EndsFromTheSide, AChildForkedInInitDoesNotHoldTheHostsPipes)
{
    HostInvocation invocation = call("fork-in-init", "edit 4\n", {"--gif", "a.gif"});
    invocation.args.insert(invocation.args.begin(),
                           {"/bin/bash", "-c", "\"$@\" 2>&1 | cat; exit ${PIPESTATUS[0]}", "pipe"});
    invocation.setEnv.push_back("HOSTILE_SECONDS=40");
    invocation.timeoutSeconds = 20;  // a hang fails
    const HostRun run = runProcess(invocation);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "wrote a.gif (2 frames)")) << run.out;
}

// A child the plug-in forks mid-run, which writes into every descriptor it
// has, reaches none of the outputs: they are as in a run without it.
TEST_F(EndsFromTheSide, AChildForkedMidRunCannotWriteIntoTheOutputs)
{
    const std::vector<std::string> outputs = {"--gif", "a.gif", "--trace", "t.csv", "--record", "r.session"};
    const HostRun forked = runProcess(call("fork-junk", "edit 8\n", outputs));
    ASSERT_EQ(forked.status, 0) << forked.err;
    const std::string gif = readTextFile(dir_.file("a.gif"));
    const std::string trace = readTextFile(dir_.file("t.csv"));
    const std::string recording = readTextFile(dir_.file("r.session"));
    const HostRun plain = runProcess(call("", "edit 8\n", outputs));
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(gif, readTextFile(dir_.file("a.gif")));
    EXPECT_EQ(trace, readTextFile(dir_.file("t.csv")));
    EXPECT_EQ(recording, readTextFile(dir_.file("r.session")));
    EXPECT_FALSE(contains(forked.out + forked.err, "junk"));
}

// A plug-in that ignores and blocks SIGINT, SIGTERM and SIGHUP in its init
// does not make the host unstoppable: the host takes its handling back.
TEST_F(EndsFromTheSide, AStopSignalStopsAPluginThatIgnoredThemInInit)
{
    for (const int stop : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(stop);
        std::remove(dir_.file("frames.log").c_str());
        HostInvocation invocation = call("ignore-stops-in-init", "edit 10000000\n", {"--gif", "a.gif"});
        invocation.timeoutSeconds = 20;
        RunningHost running(invocation);
        waitForFrames(5);
        ASSERT_EQ(kill(running.pid(), stop), 0);
        const HostRun run = running.wait();
        EXPECT_EQ(run.status, 128 + stop) << run.err;
        EXPECT_GE(wholeGifFrames("a.gif"), 2);
    }
}

// A plug-in that closes every descriptor in init: the host's lines still
// reach stderr, its outputs are whole, and the run fails with 3.
TEST_F(EndsFromTheSide, APluginClosingEveryDescriptorFailsTheRunWithAMessage)
{
    const HostRun run = runProcess(call("close-all-fds", "edit 4\n", {"--gif", "a.gif", "--trace", "t.csv"}));
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_TRUE(contains(run.err, "modeler-host: the plug-in closed the host's standard input, output or error in "
                                  "its entry point init"))
        << run.err;
    EXPECT_TRUE(contains(run.out, "wrote a.gif (2 frames)")) << run.out;
    EXPECT_EQ(wholeGifFrames("a.gif"), 2);
    EXPECT_EQ(wholeTraceFrames("t.csv"), 4);
}

// An exception the plug-in lets out of an entry point is named as the
// plug-in's, with the outputs it leaves.
TEST_F(EndsFromTheSide, AnExceptionOutOfAnEntryPointIsNamedWithTheOutputsLeft)
{
    const HostRun run = runProcess(call("throw-bad-alloc", "edit 10\n", {"--gif", "a.gif", "--trace", "t.csv"}));
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_TRUE(contains(run.err, "modeler-host: the plug-in's entry point redraw_driver let std::bad_alloc (out of "
                                  "memory) escape, which the boundary forbids; the run ends here; a.gif and t.csv "
                                  "are left incomplete"))
        << run.err;
}

// `ulimit -f` with SIGXFSZ at its default: a write past the limit fails
// the run with 1 and names the output (a video or a sheet, which is not
// whole, removed), rather than the signal ending the host without a word.
TEST_F(EndsFromTheSide, AWritePastTheFileSizeLimitFailsTheRunNamingTheOutput)
{
    const struct {
        const char* option;
        const char* name;
        bool removed;
    } cases[] = {
        {"--gif", "a.gif", false}, {"--trace", "t.csv", false}, {"--video", "v.mp4", true}, {"--sheet", "s.png", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The real plug-in, whose frames differ: a kibibyte is soon past.
        HostInvocation invocation = call("", "edit 200\n", {c.option, c.name}, "trap - XFSZ; ulimit -f 2", "", "64x64");
        const HostRun run = runProcess(invocation);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_TRUE(contains(run.err, "cannot write " + dir_.file(c.name) + ": File too large")) << run.err;
        EXPECT_EQ(fileExists(dir_.file(c.name)), !c.removed);
    }
}

// `ulimit -s 64`: the drawing libraries' set-up needs more, and the host
// gives its run a stack of its own.
TEST_F(EndsFromTheSide, ASmallStackLimitStillRuns)
{
    if (kSanitized) {
        GTEST_SKIP() << "a resource limit this small leaves no room for AddressSanitizer itself";
    }
    const HostRun run = runProcess(call("", "edit 4\n", {"--gif", "a.gif"}, "ulimit -s 64"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(wholeGifFrames("a.gif"), 2);
}

// `ulimit -v` from 0.6 to 1.2 GB: what fails there (an encoder, a buffer,
// Mesa's set-up crashing) differs from one limit to the next; whichever it
// is, the end says so, and a crash line names the file the session's
// `file` line kept aside.
TEST_F(EndsFromTheSide, AnAddressSpaceLimitEndsWithALineNamingWhatIsLeft)
{
    if (kSanitized) {
        GTEST_SKIP() << "a resource limit this small leaves no room for AddressSanitizer itself";
    }
    for (const int kibibytes : {600000, 700000, 800000, 1000000, 1200000}) {
        SCOPED_TRACE(kibibytes);
        ScopedTempDir folder{ScopedTempDir::Enter::No};
        writeTextFile(folder.file("notes.txt"), "old\n");
        writeTextFile(folder.file("v.session"), "file notes.txt \"new\"\nedit 20\n");
        HostInvocation invocation;
        invocation.args = {"/bin/sh",
                           "-c",
                           "ulimit -v " + std::to_string(kibibytes) + "; exec \"$@\"",
                           "sh",
                           kHost,
                           "--headless",
                           "--no-progress",
                           "--modeler",
                           kModeler,
                           "--size",
                           "320x240",
                           "--session",
                           "v.session",
                           "--gif",
                           "a.gif",
                           "--video",
                           "v.mp4"};
        invocation.workdir = folder.path();
        const HostRun run = runProcess(invocation);
        if (run.status == 0) {
            continue;  // enough memory after all
        }
        EXPECT_TRUE(contains(run.err, "modeler-host: ")) << "status " << run.status << ", signal " << run.signal;
        if (run.signal != 0) {
            EXPECT_TRUE(contains(run.err, "crashed")) << run.err;
        }
        // Whatever the host keeps aside, under whatever name, is named.
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(".modeler-host", 0) == 0) {
                EXPECT_TRUE(contains(run.err, name)) << name << ": " << run.err;
            }
        }
    }
}

}  // namespace
