// The host's own answers to a plug-in's mistakes in an ordinary run: a
// warning naming the plug-in and the entry point, once each kind however
// many frames repeat it, and the run goes on; an init that fails ends it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/host/support/host_process.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kHost = MODELER_HOST_EXECUTABLE;
const std::string kModeler = MODELER_LIBRARY;
const std::string kHostile = std::string(TEST_PLUGIN_DIR) + "/libhostile_plugin.so";

int occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

class PluginMistakes : public ::testing::Test {
protected:
    // `frames` edit frames of the hostile plug-in in `mode`, with a trace.
    HostRun run(const std::string& mode, int frames)
    {
        writeTextFile(dir_.file("s.session"), "edit " + std::to_string(frames) + "\n");
        HostInvocation invocation;
        invocation.args = {kHost,     "--headless", "--modeler",     kModeler,    "--size",
                           "32x32",   "--camera",   "0,15,10,0,0,0", "--session", dir_.file("s.session"),
                           "--trace", "t.csv",      kHostile};
        invocation.workdir = dir_.path();
        invocation.setEnv = {"HOSTILE=" + mode, "HOSTILE_LOG=" + dir_.file("frames.log")};
        invocation.timeoutSeconds = 60;
        return runProcess(invocation);
    }

    ScopedTempDir dir_{ScopedTempDir::Enter::No};
};

// Each mistake, repeated every frame (or twice in init), is one warning line
// that names the plug-in by its model and its file, the entry point, and what
// was wrong; the frames are all drawn and the run ends well.
TEST_F(PluginMistakes, EachKindIsOneWarningNamingThePluginAndTheEntryPoint)
{
    const struct {
        const char* mode;
        const char* says;
    } cases[] = {
        // The modelview stack holds 32 matrices: the push of frame 31 overflows it.
        {"push-no-pop", "left the OpenGL error GL_STACK_OVERFLOW pending after redraw_driver (first in frame 31)"},
        {"bad-enum", "left the OpenGL error GL_INVALID_ENUM pending after redraw_driver (first in frame 0)"},
        {"draw-in-init", "called the drawing primitive box in init; the primitives draw only inside redraw_driver"},
        {"nan-box", "gave box an argument that is not a finite number in redraw_driver (first in frame 0)"},
        {"nan-matrix", "gave box a modelview matrix that is not a finite number in redraw_driver (first in frame 0)"},
    };
    const std::string named = "modeler-host: warning: plug-in \"hostile\" (libhostile_plugin.so) ";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const HostRun result = run(c.mode, 40);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(occurrences(result.err, named + c.says), 1) << result.err;
        EXPECT_EQ(occurrences(result.err, "warning:"), 1) << "one line for the kind, not one a frame:\n" << result.err;
        EXPECT_TRUE(result.out.find("wrote t.csv (40 frames)") != std::string::npos) << result.out;
    }
}

// The same plug-in drawing its one box and nothing else is warned about for nothing.
TEST_F(PluginMistakes, AWellBehavedPluginGetsNoWarning)
{
    const HostRun result = run("", 40);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
}

// init returning false: no frame is drawn, nothing is written, exit status 2.
TEST_F(PluginMistakes, InitReturningFalseEndsTheRunWithStatus2)
{
    const HostRun result = run("init-false", 5);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "modeler-host: the plug-in's init returned false: its model cannot be drawn; no frame "
                          "drawn, no output written\n");
    EXPECT_FALSE(fileExists(dir_.file("frames.log"))) << "redraw_driver was called";
    EXPECT_FALSE(fileExists(dir_.file("t.csv")));
}

}  // namespace
