// Anti-aliasing in the headless context: a white triangle on black drawn
// without it has only the two colours; with it, its slanted edge is blended,
// and the flat areas on either side keep their exact colours. The same must
// hold when the context supersamples instead of multisampling.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/gl/headless_context.h"

namespace {

constexpr int kSize = 64;

// Every context is kept until the process ends: tearing EGL down unloads
// Mesa's driver, and the leak checker could then no longer tell the
// driver's own allocations from ours.
HeadlessContext* kept(std::unique_ptr<HeadlessContext> context)
{
    static auto* const contexts = new std::vector<HeadlessContext*>();  // never destroyed, so still reachable
    contexts->push_back(context.release());
    return contexts->back();
}

struct Drawn {
    std::set<unsigned> colours;
    unsigned corner = 0;  // a pixel deep inside the black
    unsigned inside = 0;  // a pixel deep inside the white
    std::size_t bytes = 0;
};

Drawn drawTriangle(const Antialiasing& antialiasing)
{
    std::string error;
    HeadlessContext* context = kept(HeadlessContext::create(kSize, kSize, antialiasing, &error));
    EXPECT_NE(context, nullptr) << error;
    Drawn drawn;
    if (context == nullptr) {
        return drawn;
    }
    context->makeCurrent();
    glViewport(0, 0, context->drawWidth(), context->drawHeight());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 1, 1);
    glBegin(GL_TRIANGLES);
    glVertex2f(-0.9f, -0.9f);
    glVertex2f(0.9f, -0.9f);
    glVertex2f(-0.9f, 0.7f);
    glEnd();
    const std::vector<std::uint8_t> rgba = context->readPixels();
    drawn.bytes = rgba.size();
    const auto at = [&](int x, int y) {
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kSize + x) * 4];
        return unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2];
    };
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            drawn.colours.insert(at(x, y));
        }
    }
    drawn.corner = at(kSize - 3, 2);  // top right: outside the triangle
    drawn.inside = at(8, kSize - 8);  // bottom left: inside it
    return drawn;
}

TEST(HeadlessAntialiasing, OneSampleLeavesHardEdges)
{
    Antialiasing none;
    none.samples = 1;
    const Drawn drawn = drawTriangle(none);
    EXPECT_EQ(drawn.colours, (std::set<unsigned>{0x000000u, 0xffffffu}));
}

TEST(HeadlessAntialiasing, SmoothsEdgesAndKeepsFlatColoursExactMultisampledOrSupersampled)
{
    for (const bool supersampleOnly : {false, true}) {
        Antialiasing four;
        four.samples = 4;
        four.supersampleOnly = supersampleOnly;
        const Drawn drawn = drawTriangle(four);
        const char* how = supersampleOnly ? "supersampled" : "as the driver allows";
        EXPECT_EQ(drawn.bytes, static_cast<std::size_t>(kSize * kSize * 4)) << how << ": the picture's own size";
        EXPECT_GE(drawn.colours.size(), 4u) << how << ": the edge has no blended shades";
        EXPECT_EQ(drawn.corner, 0x000000u) << how;
        EXPECT_EQ(drawn.inside, 0xffffffu) << how << ": white must stay 255";
    }
}

TEST(HeadlessAntialiasing, SupersamplingDrawsLargerAndReportsHowMuch)
{
    Antialiasing nine;
    nine.samples = 9;
    nine.supersampleOnly = true;
    std::string error;
    HeadlessContext* context = kept(HeadlessContext::create(50, 30, nine, &error));
    ASSERT_NE(context, nullptr) << error;
    EXPECT_EQ(context->scale(), 3);
    EXPECT_EQ(context->drawWidth(), 150);
    EXPECT_EQ(context->drawHeight(), 90);
    EXPECT_EQ(context->width(), 50);
    EXPECT_EQ(context->readPixels().size(), 50u * 30u * 4u);
}

TEST(HeadlessAntialiasing, RefusesFewerThanOneSample)
{
    Antialiasing zero;
    zero.samples = 0;
    std::string error;
    EXPECT_EQ(HeadlessContext::create(16, 16, zero, &error), nullptr);
    EXPECT_NE(error.find("at least 1 sample"), std::string::npos) << error;
}

}  // namespace

// The picture of one frame: a colour of its own and a triangle placed by it.
void drawFrameNumbered(HeadlessContext& context, int frame)
{
    context.makeCurrent();
    glViewport(0, 0, context.drawWidth(), context.drawHeight());
    glClearColor(frame * 0.2f, 0, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 1, 0);
    glBegin(GL_TRIANGLES);
    glVertex2f(-0.9f + frame * 0.3f, -0.9f);
    glVertex2f(0.5f, -0.8f + frame * 0.2f);
    glVertex2f(-0.7f, 0.9f);
    glEnd();
}

// Read back through pixel buffers, each picture taken frames after it was
// asked for, the pictures are exactly those read at once, in the order
// asked, whichever way the context anti-aliases (a wrong flip, a stale or
// reused buffer, a box filter that differs would each show).
TEST(HeadlessAntialiasing, PicturesReadThroughPixelBuffersAreThoseReadAtOnceInOrder)
{
    const struct {
        int samples;
        bool supersampleOnly;
    } cases[] = {{1, false}, {4, false}, {4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.samples) + (c.supersampleOnly ? " supersampled" : ""));
        Antialiasing antialiasing;
        antialiasing.samples = c.samples;
        antialiasing.supersampleOnly = c.supersampleOnly;
        std::string error;
        HeadlessContext* context = kept(HeadlessContext::create(kSize + 3, kSize - 5, antialiasing, &error));
        ASSERT_NE(context, nullptr) << error;
        std::vector<std::vector<std::uint8_t>> atOnce;
        std::vector<std::vector<std::uint8_t>> taken;
        std::vector<std::uint8_t> picture;
        for (int frame = 0; frame < 5; ++frame) {
            drawFrameNumbered(*context, frame);
            context->requestPixels();
            atOnce.push_back(context->readPixels());
            if (frame >= 2) {  // two frames in flight, as a run keeps them
                context->takePixels(&picture);
                taken.push_back(picture);
            }
        }
        for (int left = 0; left < 2; ++left) {
            context->takePixels(&picture);
            taken.push_back(picture);
        }
        ASSERT_EQ(taken.size(), atOnce.size());
        for (std::size_t frame = 0; frame < atOnce.size(); ++frame) {
            EXPECT_EQ(taken[frame], atOnce[frame]) << "frame " << frame;
            if (frame > 0) {
                EXPECT_NE(atOnce[frame], atOnce[frame - 1]) << "the frames must differ for the test to tell them apart";
            }
        }
    }
}
