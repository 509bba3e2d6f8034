#pragma once
// A headless OpenGL context: EGL on Mesa with no display and no window
// (surfaceless platform, software rasteriser), rendering into an offscreen
// framebuffer of a fixed size. Compatibility profile, so the fixed-function
// pipeline the plug-in uses is available.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HeadlessContext {
public:
    // Returns null and sets `error` when no context can be made.
    static std::unique_ptr<HeadlessContext> create(int width, int height, std::string* error);
    ~HeadlessContext();

    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;

    void makeCurrent();
    int width() const { return width_; }
    int height() const { return height_; }

    // The framebuffer as RGBA rows, top row first.
    std::vector<std::uint8_t> readPixels() const;

private:
    HeadlessContext() = default;

    int width_ = 0;
    int height_ = 0;
    void* display_ = nullptr;
    void* context_ = nullptr;
    unsigned framebuffer_ = 0;
    unsigned colorBuffer_ = 0;
    unsigned depthBuffer_ = 0;
};
