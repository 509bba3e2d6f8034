// The fitted view, measured through real parts: a real headless context,
// the drawing library and test plug-ins loaded with dlopen.

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "host/core/modeler_host.h"
#include "tests/host/support/initialised_host.h"
#include "tests/support/gl_fixture.h"

namespace {

const std::string kPlugins = TEST_PLUGIN_DIR;

class FittedView : public GlTest {
protected:
    void TearDown() override
    {
        unsetenv("BOX_PLUGIN_BOXES");
        unsetenv("SPHERES");
    }

    // Every warning is a failure, unless the test collects them in `warnings`.
    std::unique_ptr<ModelerHost> loaded(const std::string& plugin, const CameraChoice& camera = CameraChoice(),
                                        std::vector<std::string>* warnings = nullptr)
    {
        HostSetup setup;
        setup.pluginPath = kPlugins + "/" + plugin;
        setup.modelerPath = MODELER_LIBRARY;
        setup.camera = camera;
        std::string error;
        auto host = initialisedHost(
            setup,
            [warnings](const std::string& line) {
                if (warnings != nullptr) {
                    warnings->push_back(line);
                } else {
                    ADD_FAILURE() << line;
                }
            },
            &error);
        EXPECT_TRUE(host) << error;
        return host;
    }

    static void expectSameView(const Camera& a, const Camera& b, double tolerance)
    {
        EXPECT_NEAR(a.yawDegrees, b.yawDegrees, tolerance);
        EXPECT_NEAR(a.pitchDegrees, b.pitchDegrees, tolerance);
        EXPECT_NEAR(a.distance, b.distance, tolerance);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(a.target[i], b.target[i], tolerance) << "target " << i;
        }
    }
};

// The probe draws only the drawing library's primitives: box(0.5, 0.25, 1)
// at the origin, and two eyes (a cylinder of radius 0.2 along +z from
// z = -20, a sphere of radius 0.08 there) at x = alpha and alpha + 1 (alpha
// starts at 2), y = beta (0). Their tessellations reach the radii exactly
// along the axes.
TEST_F(FittedView, FramesEveryVertexOfTheDrawingLibrarysPrimitives)
{
    auto host = loaded("libprobe_plugin.so");
    ASSERT_TRUE(host);
    host->fitCamera(kWidth, kHeight);
    const Camera expected = Camera::framing({0, -0.2, -20.08}, {3.2, 0.25, 1}, static_cast<double>(kWidth) / kHeight);
    expectSameView(host->fittedCamera(), expected, 2e-3);
    expectSameView(host->camera(), expected, 2e-3);

    // The measuring repaint was no frame: the clock did not move, and the
    // first frame is frame 0 with its own calls only.
    const FrameRecord first = host->drawFrame(kWidth, kHeight);
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(first.time, 0);
    EXPECT_EQ(first.calls.size(), 9u) << "a box, and per eye a cylinder, a sphere and two colours, once";
}

TEST_F(FittedView, FramesThePluginsOwnGeometryCentredAndLarge)
{
    auto host = loaded("libbox_plugin.so");
    ASSERT_TRUE(host);
    host->fitCamera(kWidth, kHeight);
    expectSameView(host->fittedCamera(),
                   Camera::framing({-1, -0.5, -0.5}, {1, 0.5, 0.5}, static_cast<double>(kWidth) / kHeight), 2e-3);

    host->drawFrame(kWidth, kHeight);
    const std::vector<std::uint8_t> rgba = pixels();
    int left = kWidth, right = -1, top = kHeight, bottom = -1;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (rgba[(y * kWidth + x) * 4] == 255) {  // the box's white
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_GE(right, 0) << "the box is not in the picture";
    EXPECT_NEAR((left + right) / 2.0, kWidth / 2.0, kWidth * 0.05) << "centred across";
    EXPECT_NEAR((top + bottom) / 2.0, kHeight / 2.0, kHeight * 0.08) << "centred up and down";
    EXPECT_GT(left, 0) << "the whole box shows";
    EXPECT_LT(right, kWidth - 1);
    EXPECT_GT(top, 0);
    EXPECT_LT(bottom, kHeight - 1);
    const double share = std::max((right - left + 1.0) / kWidth, (bottom - top + 1.0) / kHeight);
    EXPECT_GT(share, 0.6) << "the box fills too little of the picture";
}

// A scene heavier than the first feedback buffer (about 1.5 million
// triangles, far beyond its 23 000) far from the origin: measured with a
// larger buffer, framed whole, no warning.
TEST_F(FittedView, FramesAHeavySceneFarFromTheOrigin)
{
    // 2000 unit spheres on a grid of 50 x 40 from (1000, 0, 0), 2 apart.
    setenv("SPHERES", "2000", 1);
    auto host = loaded("libstate_leaving_plugin.so");
    ASSERT_TRUE(host);
    host->fitCamera(kWidth, kHeight);
    expectSameView(host->fittedCamera(),
                   Camera::framing({999, -1, -1}, {1099, 79, 1}, static_cast<double>(kWidth) / kHeight), 0.05);
}

// Nothing drawn, or more than the largest feedback buffer holds: the plain
// view, never a view of part of the scene; the overflow says so.
TEST_F(FittedView, NothingMeasuredGivesThePlainView)
{
    const struct {
        const char* plugin;
        const char* variable;
        const char* value;
        bool warned;
    } cases[] = {
        {"libbox_plugin.so", "BOX_PLUGIN_BOXES", "0", false},
        // 5000 spheres: 3.8 million triangles, all within the measured reach.
        {"libstate_leaving_plugin.so", "SPHERES", "5000", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        setenv(c.variable, c.value, 1);
        std::vector<std::string> warnings;
        auto host = loaded(c.plugin, CameraChoice(), &warnings);
        ASSERT_TRUE(host);
        host->fitCamera(kWidth, kHeight);
        expectSameView(host->fittedCamera(), Camera(), 0);
        expectSameView(host->camera(), Camera(), 0);
        GLint mode = 0;
        glGetIntegerv(GL_RENDER_MODE, &mode);
        EXPECT_EQ(mode, GL_RENDER) << "the host must draw again";
        ASSERT_EQ(warnings.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_NE(warnings[0].find("drew more in one repaint than the fitted view can measure"), std::string::npos)
                << warnings[0];
            EXPECT_NE(warnings[0].find("the view is not fitted"), std::string::npos) << warnings[0];
        }
    }
}

// The run's own choice is made with the fitted view: the whole of it, its
// target only, or none of it.
TEST_F(FittedView, TheCameraBecomesTheRunsChoiceMadeWithTheFittedView)
{
    CameraChoice about;
    about.form = CameraChoice::Form::AboutFittedTarget;
    about.view = Camera(40, -10, 25);
    CameraChoice whole;
    whole.form = CameraChoice::Form::Whole;
    whole.view = Camera(-30, 20, 15, {3, 4, 5});
    setenv("BOX_PLUGIN_BOXES", "101", 1);  // x -1..2, centred on x = 0.5
    for (const CameraChoice& choice : {about, whole}) {
        auto host = loaded("libbox_plugin.so", choice);
        ASSERT_TRUE(host);
        host->fitCamera(kWidth, kHeight);
        EXPECT_NEAR(host->fittedCamera().target[0], 0.5, 1e-3);
        const Camera& now = host->camera();
        EXPECT_EQ(now.yawDegrees, choice.view.yawDegrees);
        EXPECT_EQ(now.distance, choice.view.distance);
        if (choice.form == CameraChoice::Form::Whole) {
            EXPECT_EQ(now.target, choice.view.target);
        } else {
            EXPECT_EQ(now.target, host->fittedCamera().target);
        }
    }
}

}  // namespace
