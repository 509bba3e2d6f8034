#include "tests/support/gl_fixture.h"

#include <GL/gl.h>

#include <memory>
#include <string>

HeadlessContext* GlTest::context()
{
    // Kept until the process ends: tearing EGL down unloads Mesa's driver, and
    // the leak checker could then no longer tell the driver's own allocations
    // from ours.
    static HeadlessContext* shared = [] {
        std::string error;
        auto made = HeadlessContext::create(kWidth, kHeight, &error);
        if (!made) {
            ADD_FAILURE() << "no headless OpenGL context: " << error;
        }
        return made.release();
    }();
    return shared;
}

void GlTest::SetUp()
{
    HeadlessContext* gl = context();
    ASSERT_NE(gl, nullptr);
    gl->makeCurrent();
    // Every test starts from the same clean state.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

std::vector<std::uint8_t> GlTest::pixels() const { return context()->readPixels(); }

std::vector<float> GlTest::modelview()
{
    std::vector<float> m(16);
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    return m;
}
