#pragma once
// A headless OpenGL context: EGL on Mesa with no display and no window
// (surfaceless platform, software rasteriser), rendering into an offscreen
// framebuffer of a fixed size. Compatibility profile, so the fixed-function
// pipeline the plug-in uses is available.
//
// Anti-aliasing: with samples > 1 the scene is drawn into a multisampled
// framebuffer and resolved before read-back; where the driver offers fewer
// samples than asked, it is drawn at k times the size instead (k x k >=
// samples) and each k x k block averaged on read-back (supersampling).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Antialiasing {
    int samples = 1;               // per pixel; 1 draws without anti-aliasing
    bool supersampleOnly = false;  // never multisample (as on a driver without it)
};

class HeadlessContext {
public:
    // Returns null and sets `error` when no context can be made.
    static std::unique_ptr<HeadlessContext> create(int width, int height, std::string* error);
    static std::unique_ptr<HeadlessContext> create(int width, int height, const Antialiasing& antialiasing,
                                                   std::string* error);
    ~HeadlessContext();

    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;

    void makeCurrent();
    // The picture's size, as readPixels returns it.
    int width() const { return width_; }
    int height() const { return height_; }
    // The size drawn into: the picture's, or scale() times it when supersampling.
    int drawWidth() const { return width_ * scale_; }
    int drawHeight() const { return height_ * scale_; }
    int scale() const { return scale_; }
    // Samples per pixel of the multisampled framebuffer (1: none).
    int samples() const { return samples_; }

    // The picture as RGBA rows, top row first: resolved from the multisampled
    // framebuffer, or averaged down from the supersampled one.
    std::vector<std::uint8_t> readPixels() const;

    // The same picture read back without waiting for it, so that the next
    // frame is drawn while it is copied: requestPixels() resolves the frame
    // drawn and starts its copy into a pixel buffer of its own;
    // takePixels() hands over the oldest requested, as readPixels() would
    // have, into `picture` (its storage reused).
    void requestPixels();
    void takePixels(std::vector<std::uint8_t>* picture);

    // The two steps around every read-back, for measuring them apart: the
    // picture's pixels bound for reading (resolved when multisampled), and
    // the model's framebuffer bound again.
    void bindResolved() const;
    void bindForDrawing() const;

private:
    HeadlessContext() = default;
    // The framebuffer's rows as OpenGL hands them over, bottom first, turned
    // into the picture: top first, averaged down when supersampling.
    void pictureFromDrawn(const std::uint8_t* drawn, std::uint8_t* picture) const;

    int width_ = 0;
    int height_ = 0;
    int scale_ = 1;
    int samples_ = 1;
    void* display_ = nullptr;
    void* context_ = nullptr;
    unsigned framebuffer_ = 0;
    unsigned colorBuffer_ = 0;
    unsigned depthBuffer_ = 0;
    unsigned resolveFramebuffer_ = 0;  // multisampling only: the resolved picture
    unsigned resolveBuffer_ = 0;
    struct PixelBuffers;  // the pictures requested and not yet taken
    std::unique_ptr<PixelBuffers> pixelBuffers_;
};
