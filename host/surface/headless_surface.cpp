#include "host/surface/headless_surface.h"

std::unique_ptr<HeadlessSurface> HeadlessSurface::create(int width, int height, int samples, ControlPanel& panel,
                                                         std::string* error)
{
    Antialiasing antialiasing;
    antialiasing.samples = samples;
    std::unique_ptr<HeadlessContext> context = HeadlessContext::create(width, height, antialiasing, error);
    if (!context) {
        return nullptr;
    }
    return std::unique_ptr<HeadlessSurface>(new HeadlessSurface(std::move(context), panel));
}

bool HeadlessSurface::beginFrame()
{
    context_->makeCurrent();
    return true;
}

Image HeadlessSurface::capture()
{
    Image image;
    image.width = context_->width();
    image.height = context_->height();
    image.rgba = context_->readPixels();
    return image;
}
