#pragma once
// The bounds of what a repaint drew, read back from OpenGL's feedback mode.
// In a GL_3D feedback buffer every vertex comes back in window coordinates
// (x, y in pixels of the viewport, z in the depth range 0..1). With the
// projection a uniform scale and the modelview the plug-in's own, those
// are the scene's coordinates scaled and shifted, so they map back exactly.

#include <array>

struct FeedbackFrame {
    int viewportX = 0, viewportY = 0, viewportWidth = 1, viewportHeight = 1;
    double scale = 1;  // the projection: scene coordinates times this give clip coordinates
};

struct SceneBounds {
    bool empty = true;  // no vertex came back
    std::array<double, 3> low{0, 0, 0};
    std::array<double, 3> high{0, 0, 0};
};

// The bounds of the points', lines' and polygons' vertices among `count`
// values of a GL_3D feedback buffer (pass-through markers and the raster
// positions of bitmaps and pixel copies are no geometry). A record cut short
// at the end is left out.
SceneBounds feedbackBounds(const float* values, int count, const FeedbackFrame& frame);
