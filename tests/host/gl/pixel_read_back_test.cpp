// Reading pixels back: rows come top first, from whatever rectangle is read,
// even or odd in height, as every surface's pictures need them.

#include "host/gl/pixel_read_back.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/gl/headless_context.h"

namespace {

constexpr int kWidth = 6;
constexpr int kHeight = 9;

// A context whose framebuffer row r (OpenGL's, from the bottom) is grey r*20.
// Kept until the process ends, as Mesa's driver must stay loaded for the leak
// checker.
HeadlessContext& stripedContext()
{
    static HeadlessContext* const context = [] {
        std::string error;
        HeadlessContext* made = HeadlessContext::create(kWidth, kHeight, Antialiasing{}, &error).release();
        EXPECT_NE(made, nullptr) << error;
        return made;
    }();
    if (context != nullptr) {
        context->makeCurrent();
        glEnable(GL_SCISSOR_TEST);
        for (int row = 0; row < kHeight; ++row) {
            glScissor(0, row, kWidth, 1);
            glClearColor(row * 20 / 255.0f, 0, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
    }
    return *context;
}

TEST(PixelReadBack, HandsRowsOverTopFirstFromAnyRectangle)
{
    stripedContext();
    const struct {
        int x, y, width, height;
    } rectangles[] = {
        {0, 0, kWidth, kHeight},  // odd: the middle row stays where it is
        {0, 0, kWidth, 8},        // even
        {1, 2, 3, 5},             // an inner rectangle, as the window reads its view
        {2, 4, 1, 1},
    };
    for (const auto& r : rectangles) {
        const std::vector<std::uint8_t> pixels = readPixelsTopRowFirst(r.x, r.y, r.width, r.height);
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(r.width) * r.height * 4);
        for (int row = 0; row < r.height; ++row) {
            const int glRow = r.y + r.height - 1 - row;
            for (int x = 0; x < r.width; ++x) {
                const std::uint8_t* p = &pixels[(static_cast<std::size_t>(row) * r.width + x) * 4];
                EXPECT_EQ(p[0], glRow * 20) << "rectangle at " << r.x << "," << r.y << ", row " << row;
                EXPECT_EQ(p[2], 255);
            }
        }
    }
}

TEST(PixelReadBack, TheHeadlessPictureIsTopRowFirstToo)
{
    HeadlessContext& context = stripedContext();
    const std::vector<std::uint8_t> picture = context.readPixels();
    ASSERT_EQ(picture.size(), static_cast<std::size_t>(kWidth) * kHeight * 4);
    EXPECT_EQ(picture[0], (kHeight - 1) * 20) << "the picture's first row is the framebuffer's top";
    EXPECT_EQ(picture[picture.size() - 4], 0) << "its last row is the framebuffer's bottom";
}

}  // namespace
