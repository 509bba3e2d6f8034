#pragma once
// Where a run's pictures are read back from, so that reading one back
// overlaps drawing the next: asked for as each frame is drawn, taken a few
// frames later in the order asked, both on the drawing thread.

#include "host/frame/image.h"

class PictureSource {
public:
    virtual ~PictureSource() = default;

    // Starts reading back the frame just drawn.
    virtual void request() = 0;
    // The oldest picture requested and not taken yet, into `picture`, whose
    // storage is reused when it is the right size.
    virtual void take(Image* picture) = 0;
};
