/*
 * Builds OpenGL feedback buffers by hand and checks the scene box that feedbackBounds recovers
 * from them. Scene points are projected to window coordinates, put behind a token as records, and
 * strung into one flat float array. The expected boxes are in scene units, so each check undoes
 * the projection made with kFrame's numbers. The tests make no OpenGL call themselves and use just
 * the token constants.
 */
#include "host/core/feedback_bounds.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// A viewport of 1000 x 500 at (10, 20), scene coordinates scaled by 1/100:
// the scene point (x, y, z) comes back at window (10 + 500 (x / 100 + 1),
// 20 + 250 (y / 100 + 1), (z / 100 + 1) / 2).
const FeedbackFrame kFrame{10, 20, 1000, 500, 0.01};

std::vector<float> vertex(double x, double y, double z)
{
    // These numbers must stay in step with kFrame. For example (-8, 9, -10) gives x = 470, y =
    // 292.5, z = 0.45.
    return {static_cast<float>(10 + 500 * (x / 100 + 1)), static_cast<float>(20 + 250 * (y / 100 + 1)),
            static_cast<float>((z / 100 + 1) / 2)};
}

// Pass counted for polygons: their token is followed by a vertex count, while points and lines
// have a fixed number of vertices.
std::vector<float> record(GLenum token, const std::vector<std::vector<float>>& vertices, bool counted = false)
{
    std::vector<float> values{static_cast<float>(token)};
    if (counted) {
        values.push_back(static_cast<float>(vertices.size()));
    }
    for (const auto& v : vertices) {
        values.insert(values.end(), v.begin(), v.end());
    }
    return values;
}

std::vector<float> join(const std::vector<std::vector<float>>& records)
{
    std::vector<float> all;
    for (const auto& r : records) {
        all.insert(all.end(), r.begin(), r.end());
    }
    return all;
}

TEST(FeedbackBounds, MapsEveryKindOfGeometryBackToTheScene)
{
    const std::vector<float> values = join({
        record(GL_POLYGON_TOKEN, {vertex(-1, 2, -3), vertex(4, -5, 6), vertex(0, 0, 0)}, true),
        record(GL_PASS_THROUGH_TOKEN, {}),
        {7},  // the pass-through's value, no vertex
        record(GL_LINE_RESET_TOKEN, {vertex(-8, 0, 0), vertex(0, 9, 0)}),
        record(GL_LINE_TOKEN, {vertex(0, 0, -10), vertex(0, 0, 1)}),
        record(GL_POINT_TOKEN, {vertex(11, 0, 0)}),
        // Raster positions, not geometry: left out.
        record(GL_BITMAP_TOKEN, {vertex(90, 90, 90)}),
        record(GL_DRAW_PIXEL_TOKEN, {vertex(-90, -90, -90)}),
        record(GL_COPY_PIXEL_TOKEN, {vertex(90, -90, 90)}),
    });
    const SceneBounds bounds = feedbackBounds(values.data(), static_cast<int>(values.size()), kFrame);
    ASSERT_FALSE(bounds.empty);
    // Each kind of geometry sets at least one limit, so losing one fails: the polygon y -5 and z
    // 6, the reset line x -8 and y 9, the plain line z -10, the point x 11.
    const double low[3] = {-8, -5, -10}, high[3] = {11, 9, 6};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(bounds.low[i], low[i], 1e-3) << "axis " << i;
        EXPECT_NEAR(bounds.high[i], high[i], 1e-3) << "axis " << i;
    }
}

TEST(FeedbackBounds, NothingOrOnlyMarkersIsEmpty)
{
    EXPECT_TRUE(feedbackBounds(nullptr, 0, kFrame).empty);
    const std::vector<float> markers = join(
        {record(GL_PASS_THROUGH_TOKEN, {}), {1}, record(GL_BITMAP_TOKEN, {vertex(1, 2, 3)})});
    EXPECT_TRUE(feedbackBounds(markers.data(), static_cast<int>(markers.size()), kFrame).empty);
}

// A buffer cut short, or one that is no feedback at all: what came whole
// before it counts, nothing is read past the end.
TEST(FeedbackBounds, StopsAtARecordCutShortOrAnUnknownToken)
{
    const std::vector<float> whole = record(GL_POINT_TOKEN, {vertex(1, 1, 1)});
    // The whole point alone gives a box from 1 to 1. A cut vertex at 600, 270 would be scene x =
    // 18, y = 0, so counting it would move the bounds.
    const std::vector<std::vector<float>> tails = {
        {static_cast<float>(GL_POLYGON_TOKEN)},                     // no count
        {static_cast<float>(GL_POLYGON_TOKEN), 3, 600, 270, 0.5f},  // three vertices promised, one begun
        {static_cast<float>(GL_POLYGON_TOKEN), -2},
        {static_cast<float>(GL_LINE_TOKEN), 600, 270},
        {12345, 600, 270, 0.5f},
    };
    for (const auto& tail : tails) {
        const std::vector<float> values = join({whole, tail});
        const SceneBounds bounds = feedbackBounds(values.data(), static_cast<int>(values.size()), kFrame);
        ASSERT_FALSE(bounds.empty);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(bounds.low[i], 1, 1e-3);
            EXPECT_NEAR(bounds.high[i], 1, 1e-3);
        }
    }
}

}  // namespace
