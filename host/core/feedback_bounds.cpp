/*
 * Walks an OpenGL feedback buffer entry by entry and grows a box around the vertices of its
 * points, lines and polygons, which include maps from window back to scene coordinates. The walk
 * ends at an unknown token or an entry that overruns `count`, and returns the box gathered so far.
 */
#include "host/core/feedback_bounds.h"

#include <GL/gl.h>

#include <algorithm>

namespace {

constexpr int kVertexValues = 3;  // GL_3D: x, y, z

// In a viewport 100 wide from 0, window x 75 is 75 * 2 / 100 - 1 = 0.5, which at scale 0.1 is
// scene x 5. The viewport's sizes and the scale must not be 0.
void include(SceneBounds* bounds, const float* vertex, const FeedbackFrame& frame)
{
    // Window to normalised device coordinates (-1..1), then undo the scale.
    const double ndc[3] = {(vertex[0] - frame.viewportX) * 2.0 / frame.viewportWidth - 1.0,
                           (vertex[1] - frame.viewportY) * 2.0 / frame.viewportHeight - 1.0, vertex[2] * 2.0 - 1.0};
    for (int i = 0; i < 3; ++i) {
        const double scene = ndc[i] / frame.scale;
        bounds->low[i] = bounds->empty ? scene : std::min(bounds->low[i], scene);
        bounds->high[i] = bounds->empty ? scene : std::max(bounds->high[i], scene);
    }
    // Cleared only after the loop, so that all three axes of the first vertex set the box instead
    // of being compared with its starting values.
    bounds->empty = false;
}

}  // namespace

SceneBounds feedbackBounds(const float* values, int count, const FeedbackFrame& frame)
{
    SceneBounds bounds;
    int at = 0;
    while (at < count) {
        const GLenum token = static_cast<GLenum>(values[at++]);
        int vertices = 0;
        bool geometry = true;
        switch (token) {
        case GL_POINT_TOKEN: vertices = 1; break;
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN: vertices = 2; break;
        case GL_POLYGON_TOKEN:
            if (at >= count) {
                return bounds;
            }
            vertices = static_cast<int>(values[at++]);
            break;
        // Each carries one vertex, the raster position, which is stepped over without widening the
        // box.
        case GL_BITMAP_TOKEN:
        case GL_DRAW_PIXEL_TOKEN:
        case GL_COPY_PIXEL_TOKEN:
            vertices = 1;
            geometry = false;
            break;
        case GL_PASS_THROUGH_TOKEN: ++at; continue;
        default: return bounds;  // not a feedback buffer's token: read no further
        }
        // Dividing gives the whole vertices left and cannot overflow as a product could. With 8
        // values left there is room for 2, so a triangle cut short is dropped whole.
        if (vertices < 0 || vertices > (count - at) / kVertexValues) {
            return bounds;
        }
        for (int v = 0; geometry && v < vertices; ++v) {
            include(&bounds, values + at + static_cast<std::ptrdiff_t>(v) * kVertexValues, frame);
        }
        at += vertices * kVertexValues;
    }
    return bounds;
}
