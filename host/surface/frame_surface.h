#pragma once
// The seam between the host's frame loop and where frames go: a GL context
// and a frame sink. Two implementations: HeadlessSurface (EGL, offscreen) and
// WindowSurface (GLFW window with the Dear ImGui panel). The same loop drives
// both (host/app/frame_loop.h).
//
// Per frame, in order: beginFrame(), the model draws, setOverlay(), request()
// (its PictureSource, through OverlaidPictures for the overlay) if a picture
// is wanted, finishFrame(); the picture is taken a few frames later.

#include <deque>
#include <string>
#include <utility>

#include "host/controls/button_presser.h"
#include "host/controls/user_action.h"
#include "host/frame/frame_record.h"
#include "host/frame/image.h"
#include "host/frame/picture_overlay.h"
#include "host/frame/picture_source.h"

// Where the model draws, in the GL context's pixels, origin bottom left.
struct DrawArea {
    int x = 0, y = 0, width = 0, height = 0;
};

class FrameSurface : public PictureSource {
public:
    virtual ~FrameSurface() = default;

    // The size of the model's picture (what capture returns), for this frame.
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Where in the context the model draws this frame: the window's viewport
    // beside its panel, or the headless framebuffer (larger than the picture
    // when it supersamples).
    virtual DrawArea drawArea() const = 0;

    // Takes input and makes the GL context current. False once the surface
    // has been closed (the user closed the window).
    virtual bool beginFrame() = 0;
    // The model's picture of this frame, top row first.
    virtual Image capture() = 0;
    // The picture of the frame just drawn, read back without waiting for it
    // where the surface can (PictureSource); by default read at once, as
    // capture() reads it.
    void request() override { requested_.push_back(capture()); }
    void take(Image* picture) override
    {
        *picture = std::move(requested_.front());
        requested_.pop_front();
    }
    // What the host draws over the model's picture this frame (a session's
    // caption), given before the picture is asked for; the window shows it
    // too, and OverlaidPictures paints it on the pictures taken.
    void setOverlay(PictureOverlay overlay) { overlay_ = std::move(overlay); }
    const PictureOverlay& overlay() const { return overlay_; }
    // The frame's picture at once, with its overlay: for a screenshot.
    Image picture()
    {
        Image image = capture();
        paintOverlay(&image, overlay_);
        return image;
    }
    // Ends the frame: the window draws its panel and shows the result.
    virtual void finishFrame(const FrameRecord& record) = 0;

    // Whether every frame drawn is shown as it is drawn (the window): then
    // each is drawn in full. Else a frame no output takes a picture of may
    // be drawn unseen (frame_loop.cpp).
    virtual bool showsEveryFrame() const = 0;
    // Whether the loop goes on once the session is over: a window stays open
    // until the user closes it (unless told otherwise).
    virtual bool staysOpen() const = 0;
    // Told once, when the session (if any) has no frames left.
    virtual void sessionEnded() {}
    // The last frame as the user saw it: for the window, with its panel.
    virtual Image screenshot() = 0;

    // Where what the user does on the surface goes (the window's keys,
    // widgets and mouse; headless, there is no user): each action is
    // handed over the moment it is done and takes effect then, in the
    // middle of a frame if that is where it is done. Given once, before the
    // first beginFrame.
    virtual void handActionsTo(const ActionSink& /*sink*/) {}

    // A line the host shows the user for a while (a plug-in reloaded, or
    // why not, `problem` then set): the window shows it over its view,
    // never in the pictures; headless there is nobody to show it to.
    virtual void showNotice(const std::string& /*line*/, bool /*problem*/) {}

    // How sessions press buttons on this surface.
    virtual ButtonPresser& buttons() = 0;

private:
    std::deque<Image> requested_;  // pictures read at request(), not yet taken
    PictureOverlay overlay_;
};
