#include "tests/host/support/scene_probe.h"

#include <cmath>
#include <cstdlib>

Camera demoView() { return Camera(3, 7, 41, {-4.25, -2.5, -43.5}); }

PicturePoint projectToPicture(const Camera& camera, int width, int height, const std::array<double, 3>& at)
{
    const auto m = camera.projectionMatrix(static_cast<double>(width) / height);
    double clip[4];
    for (int row = 0; row < 4; ++row) {
        clip[row] = m[row] * at[0] + m[4 + row] * at[1] + m[8 + row] * at[2] + m[12 + row];
    }
    const double ndcX = clip[0] / clip[3], ndcY = clip[1] / clip[3];
    PicturePoint point;
    point.x = static_cast<int>((ndcX + 1) / 2 * width);
    point.y = static_cast<int>((1 - ndcY) / 2 * height);
    point.inView = clip[3] > 0 && std::fabs(ndcX) < 0.95 && std::fabs(ndcY) < 0.95;
    return point;
}

bool isPlatformColour(const std::uint8_t* p) { return p[2] > 110 && p[1] > 90 && p[0] < 110 && p[2] > p[0] + 40; }

bool isBackgroundColour(const std::uint8_t* p) { return p[0] == 28 && p[1] == 31 && p[2] == 38; }

bool isCreatureColour(const std::uint8_t* p)
{
    const bool purple = p[0] > 100 && p[2] > 100 && p[1] * 4 < p[0] * 3 && std::abs(p[0] - p[2]) < 30;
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
