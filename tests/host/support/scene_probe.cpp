/*
 * Predicts where the scene should appear in a picture and measures what is there.
 * sessionFrameViews plays a session without a plug-in and yields one camera per frame;
 * projectToPicture turns a camera and a scene point into a pixel; countAround counts the pixels
 * near it that pass a colour predicate. The predicates read red, green and blue and ignore alpha.
 */
#include "tests/host/support/scene_probe.h"

#include <cmath>
#include <cstdlib>

#include "host/controls/animation_clock.h"
#include "host/controls/button_presser.h"
#include "host/controls/control_panel.h"
#include "host/session/session_parser.h"
#include "host/session/session_runner.h"
#include "host/session/session_steps.h"
#include "tests/support/expected_panel.h"

Camera demoView() { return Camera(3, 7, 41, {-4.25, -2.5, -43.5}); }

bool sessionFrameViews(const std::string& text, std::vector<Camera>* views, std::string* error,
                       std::vector<std::string>* captions)
{
    // The panel gets its controls before the runner is built on it, because no plug-in is here to
    // add them.
    ControlPanel panel;
    for (const ExpectedSlider& c : kExpectedSliders) {
        panel.addSlider(c.id, c.label, c.minimum, c.maximum, c.step, c.initial);
    }
    for (const ExpectedButton& c : kExpectedButtons) {
        panel.addButton(c.id, c.label);
    }
    AnimationClock clock;
    Camera camera;
    PanelButtonPresser buttons(panel);
    Session session;
    SessionSteps steps;
    if (!parseSession(text, "<session>", &session, error) || !sessionSteps(session, clock.step(), &steps, error)) {
        return false;
    }
    SessionRunner runner(session, steps, panel, clock, buttons, camera);
    if (!runner.valid()) {
        *error = runner.error();
        return false;
    }
    views->clear();
    while (runner.nextFrame()) {
        // The same camera object serves the whole session, so each frame's view is stored as a
        // copy.
        views->push_back(camera);
        if (captions != nullptr) {
            captions->push_back(runner.caption());
        }
    }
    return true;
}

PicturePoint projectToPicture(const Camera& camera, int width, int height, const std::array<double, 3>& at)
{
    const auto m = camera.projectionMatrix(static_cast<double>(width) / height);
    double clip[4];
    for (int row = 0; row < 4; ++row) {
        // The matrix is column-major, with its translation in m[12] to m[15].
        clip[row] = m[row] * at[0] + m[4 + row] * at[1] + m[8 + row] * at[2] + m[12 + row];
    }
    const double ndcX = clip[0] / clip[3], ndcY = clip[1] / clip[3];
    PicturePoint point;
    point.x = static_cast<int>((ndcX + 1) / 2 * width);
    // Rows count downwards while ndcY points up, hence the flip: at height 480, ndcY 0.5 gives row
    // 120.
    point.y = static_cast<int>((1 - ndcY) / 2 * height);
    // A point behind the camera can also divide to small coordinates, so clip[3] must be positive
    // too.
    point.inView = clip[3] > 0 && std::fabs(ndcX) < 0.95 && std::fabs(ndcY) < 0.95;
    return point;
}

bool isPlatformColour(const std::uint8_t* p) { return p[2] > 80 && p[1] > 70 && p[0] < 110 && p[2] > p[0] + 40; }

bool isBackgroundColour(const std::uint8_t* p) { return p[0] == 28 && p[1] == 31 && p[2] == 38; }

bool isCreatureColour(const std::uint8_t* p)
{
    // Green must stay below three quarters of red: (120, 80, 130) passes since 320 < 360, but
    // green 90 fails.
    const bool purple = p[0] > 60 && p[2] > 60 && p[1] * 4 < p[0] * 3 && std::abs(p[0] - p[2]) < 30;
    const bool white = p[0] > 230 && p[1] > 230 && p[2] > 230;
    const bool black = p[0] < 10 && p[1] < 10 && p[2] < 10;
    return purple || white || black;
}

int countAround(const Image& picture, int x, int y, int radius, bool (*test)(const std::uint8_t*))
{
    int count = 0;
    for (int py = y - radius; py <= y + radius; ++py) {
        for (int px = x - radius; px <= x + radius; ++px) {
            if (px >= 0 && py >= 0 && px < picture.width && py < picture.height) {
                count += test(picture.pixel(px, py));
            }
        }
    }
    return count;
}
