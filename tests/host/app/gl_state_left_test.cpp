// A plug-in that leaves the host's GL state changed after redraw_driver (the
// pixel pack state, a framebuffer, the viewport, the scissor) gets one
// warning for it, and the host puts the state back: the GIF and the sheet
// read back are the ones a plug-in that leaves nothing changed gets.

#include <gtest/gtest.h>

#include <string>

#include "tests/host/support/host_process.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kHost = MODELER_HOST_EXECUTABLE;
const std::string kModeler = MODELER_LIBRARY;
const std::string kLeaving = std::string(TEST_PLUGIN_DIR) + "/libstate_leaving_plugin.so";

int occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// 12 frames with a GIF (every second frame) and a sheet, in a folder of the run's own.
HostRun runLeaving(const ScopedTempDir& dir, const std::string& leave)
{
    writeTextFile(dir.file("s.session"), "edit 12\n");
    HostInvocation invocation;
    invocation.args = {kHost,     "--headless", "--modeler",           kModeler, "--size",
                       "63x47",   "--session",  dir.file("s.session"), "--gif",  "a.gif",
                       "--sheet", "s.png",      "--sheet-count",       "4",      kLeaving};
    invocation.workdir = dir.path();
    invocation.setEnv = {"LEAVE=" + leave};
    invocation.timeoutSeconds = 60;
    return runProcess(invocation);
}

TEST(GlStateLeft, IsWarnedOnceAndPutBackBeforeEveryReadBack)
{
    const ScopedTempDir reference{ScopedTempDir::Enter::No};
    const HostRun clean = runLeaving(reference, "");
    ASSERT_EQ(clean.status, 0) << clean.err;
    ASSERT_EQ(clean.err, "");
    const std::string gif = readTextFile(reference.file("a.gif"));
    const std::string sheet = readTextFile(reference.file("s.png"));
    ASSERT_FALSE(gif.empty());
    ASSERT_FALSE(sheet.empty());

    const struct {
        const char* leave;
        const char* kind;
    } cases[] = {
        {"pack-alignment", "the pixel pack state"},
        {"pack-row-length", "the pixel pack state"},
        {"pack-skip-rows", "the pixel pack state"},
        {"pack-skip-pixels", "the pixel pack state"},
        {"pack-swap-bytes", "the pixel pack state"},
        {"pack-image-height", "the pixel pack state"},
        {"pack-buffer", "the pixel pack state"},
        {"draw-framebuffer", "the framebuffer binding"},
        {"read-framebuffer", "the framebuffer binding"},
        {"viewport", "the viewport"},
        {"scissor-test", "the scissor"},
        {"scissor-box", "the scissor"},
    };
    const std::string named = "modeler-host: warning: plug-in \"leaving\" (libstate_leaving_plugin.so) left ";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leave);
        const ScopedTempDir dir{ScopedTempDir::Enter::No};
        const HostRun run = runLeaving(dir, c.leave);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.signal, 0);
        // The fitted view's measuring repaint comes before frame 0.
        EXPECT_EQ(occurrences(run.err, named + c.kind + " changed after redraw_driver (first in frame 0)"), 1)
            << run.err;
        EXPECT_EQ(occurrences(run.err, "warning:"), 1) << "one line for the kind, not one a frame:\n" << run.err;
        EXPECT_NE(run.out.find("wrote a.gif (6 frames)"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("wrote s.png (4 frames)"), std::string::npos) << run.out;
        EXPECT_TRUE(readTextFile(dir.file("a.gif")) == gif) << "the GIF differs from the clean run's";
        EXPECT_TRUE(readTextFile(dir.file("s.png")) == sheet) << "the sheet differs from the clean run's";
    }
}

}  // namespace
