#pragma once
// Finding the real plug-in's scene in the host's pictures: where the camera
// puts a scene point in a picture, and which of the scene's colours a small
// square around that pixel shows.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/controls/camera.h"
#include "host/frame/image.h"

// A view of the whole scene, made for the real plug-in: from in front of the
// platform (+z), a little above it and a little to its right, looking at the
// platform's centre, far enough back that the platform's near half, the
// creature's working area and the space below the right edge where it falls
// are all in frame.
Camera demoView();
// The same as a session line, for runs that show the scene in that view.
constexpr const char* kDemoViewLine = "camera 3 7 41 -4.25 -2.5 -43.5\n";

// The view each frame of a session is drawn in, for the real plug-in's
// panel: the session (`text`, the demo's, say) played by the host's own
// runner, without a plug-in; and, when `captions` is given, the caption each
// frame shows. False with `error` when it does not play.
bool sessionFrameViews(const std::string& text, std::vector<Camera>* views, std::string* error,
                       std::vector<std::string>* captions = nullptr);

struct PicturePoint {
    int x = 0, y = 0;     // pixel, origin top left
    bool inView = false;  // well inside the picture (5 % from its edges)
};

// The pixel `camera` puts the scene point `at` on in a picture of width x
// height (the view's own aspect).
PicturePoint projectToPicture(const Camera& camera, int width, int height, const std::array<double, 3>& at);

// Colour classes of the scene, its faces lit or in shade.
bool isPlatformColour(const std::uint8_t* rgba);
bool isBackgroundColour(const std::uint8_t* rgba);  // exactly the host's background
// The body's purple in any of its facets' shades, or its eyes' white and black.
bool isCreatureColour(const std::uint8_t* rgba);

// Pixels of the square of side 2 radius + 1 centred on (x, y), inside
// `picture`, that pass `test`.
int countAround(const Image& picture, int x, int y, int radius, bool (*test)(const std::uint8_t*));
