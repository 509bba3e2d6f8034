// What boundary/host_boundary.h promises a plug-in, as a plug-in meets it in
// a real run of modeler-host: the contract plug-in writes down what it finds
// at each entry point, and each test holds one group of promises to it.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "boundary/host_boundary.h"
#include "host/controls/camera.h"
#include "tests/host/support/host_process.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kHost = MODELER_HOST_EXECUTABLE;
const std::string kModeler = MODELER_LIBRARY;
const std::string kContract = std::string(TEST_PLUGIN_DIR) + "/libcontract_plugin.so";

// The value of "key=" in a logged line, "" when it has none.
std::string field(const std::string& line, const std::string& key)
{
    const std::size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) {
        return "";
    }
    const std::size_t start = at + key.size() + 2;
    return line.substr(start, line.find(' ', start) - start);
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

class BoundaryContract : public ::testing::Test {
protected:
    // A run of `session` with `args` before the plug-in; the log's lines in `log`.
    HostRun run(const std::string& session, std::vector<std::string> args, std::vector<std::string>* log)
    {
        writeTextFile(dir_.file("s.session"), session);
        std::remove(dir_.file("contract.log").c_str());
        HostInvocation invocation;
        invocation.args = {kHost, "--headless", "--modeler", kModeler, "--session", dir_.file("s.session")};
        invocation.args.insert(invocation.args.end(), args.begin(), args.end());
        invocation.args.push_back(kContract);
        invocation.workdir = dir_.path();
        invocation.setEnv = {"CONTRACT_LOG=" + dir_.file("contract.log")};
        invocation.timeoutSeconds = 60;
        const HostRun result = runProcess(invocation);
        *log = lines(readTextFile(dir_.file("contract.log")));
        return result;
    }

    ScopedTempDir dir_{ScopedTempDir::Enter::No};
};

// patchControl, getExportModelName, assignID and init once each and in that
// order, then redraw_driver once a frame, all on one thread; the name's
// buffer is JELLY_MODEL_NAME_BYTES zero bytes; the id given to assignID is
// the one every redraw_driver gets, its second argument 0; init runs with a
// context current. With the fitted view one measuring repaint in feedback
// mode comes first; with a whole view of the run's own, none.
TEST_F(BoundaryContract, EntryPointsComeOnceEachInOrderOnOneThread)
{
    for (const bool fitted : {true, false}) {
        SCOPED_TRACE(fitted ? "fitted view" : "a view of its own");
        std::vector<std::string> log;
        const std::vector<std::string> camera = fitted ? std::vector<std::string>{}
                                                       : std::vector<std::string>{"--camera", "0,15,10,0,0,0"};
        const HostRun result = run("edit 3\n", camera, &log);
        ASSERT_EQ(result.status, 0) << result.err;
        const std::size_t repaints = fitted ? 4 : 3;
        ASSERT_EQ(log.size(), 4 + repaints);
        EXPECT_EQ(log[0], "patchControl thread=same");
        EXPECT_EQ(log[1], "getExportModelName thread=same zeros=" + std::to_string(JELLY_MODEL_NAME_BYTES));
        EXPECT_EQ(log[2], "assignID thread=same id=1");
        EXPECT_EQ(log[3], "init thread=same context=1");
        for (std::size_t i = 4; i < log.size(); ++i) {
            EXPECT_TRUE(startsWith(log[i], "redraw thread=same id=1 unused=0 ")) << log[i];
            const bool measuring = fitted && i == 4;
            EXPECT_EQ(field(log[i], "mode"), measuring ? "feedback" : "render") << log[i];
        }
    }
}

// At every frame: the viewport the picture's, depth testing with GL_LESS,
// normalising on, culling and scissoring off, lighting untouched by the host,
// the modelview matrix selected and the identity, every stack as deep as
// OpenGL starts it, and the camera's projection; and what the plug-in set in
// one frame is still set in the next.
TEST_F(BoundaryContract, EveryFrameStartsFromThePromisedOpenGLState)
{
    std::vector<std::string> log;
    const HostRun result = run("edit 2\nplay 2\n", {"--size", "64x48", "--camera", "20,10,12,0,1,0"}, &log);
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(log.size(), 8u);
    const std::array<double, 16> expected = Camera(20, 10, 12, {0, 1, 0}).projectionMatrix(64.0 / 48.0);
    for (std::size_t i = 4; i < log.size(); ++i) {
        const std::string& line = log[i];
        SCOPED_TRACE(line);
        EXPECT_EQ(field(line, "viewport"), "0,0,64,48");
        EXPECT_EQ(field(line, "depth"), "1");
        EXPECT_EQ(field(line, "func"), "less");
        EXPECT_EQ(field(line, "normalize"), "1");
        EXPECT_EQ(field(line, "cull"), "0");
        EXPECT_EQ(field(line, "scissor"), "0");
        EXPECT_EQ(field(line, "lighting"), "0") << "the host never turns lighting on";
        EXPECT_EQ(field(line, "kept"), i == 4 ? "0" : "1") << "the plug-in's own state stays into the next frame";
        EXPECT_EQ(field(line, "matrix"), "modelview");
        EXPECT_EQ(field(line, "identity"), "1");
        EXPECT_EQ(field(line, "stacks"), "1,1,0");
        std::istringstream numbers(field(line, "projection"));
        std::string number;
        for (double value : expected) {
            ASSERT_TRUE(std::getline(numbers, number, ','));
            EXPECT_NEAR(std::strtod(number.c_str(), nullptr), value, 1e-6 * (1.0 + std::fabs(value)));
        }
    }
}

// Registration as the header says it: sliders and buttons share one id space
// (a second control with a used id is refused with a warning, the first
// stands), a range given maximum first works either way round, an initial
// value outside the range stands, the step rounds nothing, the label is
// copied during the call.
TEST_F(BoundaryContract, ControlsAreTakenAsTheyAreRegistered)
{
    std::vector<std::string> log;
    const HostRun result = run("edit 1\nset speed 1.3\nedit 1\nset speed -2\nedit 1\n",
                               {"--list-controls", "--camera", "0,15,10,0,0,0"}, &log);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "model \"contract\": 1 sliders, 1 buttons\n"
                          "slider 5 \"speed\" 2..-2 step 0.5 initial 7\n"
                          "button 6 \"copied\"\n"
                          "boundary version: not declared (accepted)\n");
    EXPECT_EQ(result.err,
              "modeler-host: warning: plug-in registered slider id 5 (\"speed\") with minimum 2 above its maximum "
              "-2; the host takes the range either way round\n"
              "modeler-host: warning: plug-in registered id 5 (\"clash\") twice; the first registration stands\n");
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(field(log[4], "speed"), "7");
    EXPECT_EQ(field(log[5], "speed"), "1.3");
    EXPECT_EQ(field(log[6], "speed"), "-2");
}

}  // namespace
