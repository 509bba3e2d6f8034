/*
 * Checks that the shared context gives readable pixels and honours legacy matrix calls, which the
 * fixture's own setup uses.
 */
#include <GL/gl.h>

#include "tests/support/gl_fixture.h"

using HeadlessContextTest = GlTest;

TEST_F(HeadlessContextTest, ClearsToTheRequestedColour)
{
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const auto rgba = pixels();
    ASSERT_EQ(rgba.size(), static_cast<size_t>(kWidth * kHeight * 4));
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[1], 0);
    EXPECT_EQ(rgba[2], 0);
}

TEST_F(HeadlessContextTest, HasTheFixedFunctionPipeline)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1.0f, 2.0f, 3.0f);
    const auto m = modelview();
    // OpenGL returns matrices column by column, so the translation sits in elements 12 to 14.
    EXPECT_FLOAT_EQ(m[12], 1.0f);
    EXPECT_FLOAT_EQ(m[13], 2.0f);
    EXPECT_FLOAT_EQ(m[14], 3.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
