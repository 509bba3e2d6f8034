#include "host/app/frame_loop.h"

#include "host/abi/plugin_exit.h"
#include "host/app/stop_signals.h"
#include "host/frame/overlaid_pictures.h"
#include "host/output/caption_overlay.h"

namespace {

// Measured before the session's first commands touch the panel, and only
// when the run shows it: a session that sets its own view first draws
// exactly the frames it would without it.
void measureFittedView(ModelerHost& host, FrameSurface& surface, SessionRunner* session)
{
    const bool startsFromFit = host.startsFromFittedView();
    if (session != nullptr ? !session->needsFittedView(startsFromFit) : !startsFromFit) {
        return;
    }
    const DrawArea area = surface.drawArea();
    host.fitCamera(area.width, area.height);
    if (session != nullptr) {
        session->useFittedView(host.fittedCamera());
    }
}

// Which frames are the session's, and its end told to the surface once
// (and to `sessionOver` when the surface stays open past it).
class SessionProgress {
public:
    SessionProgress(SessionRunner* session, FrameSurface& surface, const std::function<void()>& sessionOver)
        : session_(session), surface_(surface), sessionOver_(sessionOver)
    {
        if (session_ == nullptr) {
            surface_.sessionEnded();
        }
    }

    // Applies the session's commands for the next frame, and whether there
    // is one; false from the session's end on.
    bool nextFrame()
    {
        if (session_ == nullptr) {
            return false;
        }
        if (session_->nextFrame()) {
            return true;
        }
        session_ = nullptr;
        surface_.sessionEnded();
        if (surface_.staysOpen() && sessionOver_) {
            sessionOver_();
        }
        return false;
    }

private:
    SessionRunner* session_;  // null once it is over
    FrameSurface& surface_;
    const std::function<void()>& sessionOver_;
};

// A frame a seek asks for: a frame number (a session's or the user's seek),
// or the clock's steps (after a reload, the steps of the frame due next).
struct Seek {
    long long to = -1;  // -1 for a frame drawn in turn
    bool inSteps = false;
};

// The model's frame, in turn or the one a seek asked for.
FrameRecord drawFrame(ModelerHost& host, const DrawArea& area, const Seek& seek, FrameSight sight)
{
    if (seek.to < 0) {
        return host.drawFrame(area.width, area.height, area.x, area.y, sight);
    }
    // The hidden replay stops at a stop signal as the frames do.
    return seek.inSteps
               ? host.drawFrameAtSteps(seek.to, area.width, area.height, area.x, area.y, sight)
               : host.drawFrameAt(
                     seek.to, area.width, area.height, area.x, area.y, [] { return stopSignal() != 0; }, sight);
}

// Whether every frame of the run is drawn in full, wanted or not: where the
// surface shows each one (the window); where the run's figures must be those
// of drawn frames (--stats times the plug-in's frames and counts their GL
// calls); and where no output takes a picture (none, or only a trace and a
// recording), as such a run is how the user checks and times the drawing.
// Elsewhere a frame whose picture no output wants is drawn unseen, as a
// seek's replayed frames are, and costs what they cost; it is a frame of the
// run in every other respect.
bool drawsEveryFrame(const FrameSurface& surface, const RunOutputs& outputs, const PluginStats* stats)
{
    return surface.showsEveryFrame() || stats != nullptr || !outputs.takesPictures();
}

// The seek this frame draws: the session's or the user's, else after a
// reload the frame due next.
Seek frameSought(ModelerHost& host, FrameSurface& surface, SessionRunner* session, ActionTargets& userActions,
                 PluginReload* reload)
{
    const bool reloaded = reload != nullptr && reload->beforeFrame(host, surface);
    // A seek of the user's waits while the session's frames are drawn.
    const long long seekTo = session != nullptr ? session->seekTo() : takeSeek(userActions);
    if (seekTo < 0 && reloaded) {
        return {host.clock().nextFrameSteps(), true};
    }
    return {seekTo, false};
}

}  // namespace

LoopResult runFrameLoop(ModelerHost& host, FrameSurface& surface, SessionRunner* session, RunOutputs& outputs,
                        ActionTargets& userActions, const std::function<void()>& sessionOver, PluginReload* reload,
                        PluginStats* stats)
{
    LoopResult result;
    measureFittedView(host, surface, session);
    SessionProgress progress(session, surface, sessionOver);
    OverlaidPictures pictures(surface, surface.overlay());
    const bool everyFrame = drawsEveryFrame(surface, outputs, stats);
    while (true) {
        const bool fromSession = progress.nextFrame();
        if (!fromSession && !surface.staysOpen()) {
            break;
        }
        if (!surface.beginFrame()) {
            break;
        }
        // Asked once, before the frame is drawn: the same answers decide
        // which pictures of it are requested.
        const bool wanted = outputs.beforeFrame(host.frameSteps().frames(), fromSession);
        const Seek seek = frameSought(host, surface, fromSession ? session : nullptr, userActions, reload);
        const FrameSight sight = wanted || everyFrame ? FrameSight::Seen : FrameSight::Unseen;
        FrameRecord record = drawFrame(host, surface.drawArea(), seek, sight);
        if (stats != nullptr) {
            stats->add(record);
        }
        // The caption is the host's, drawn over every picture of the frame
        // and shown in the window; the plug-in never sees it.
        record.caption = fromSession ? session->caption() : std::string();
        surface.setOverlay(captionOverlay(record.caption, surface.width(), surface.height()));
        result.ok = outputs.addFrame(record, pictures, &result.error);
        surface.finishFrame(record);
        // Asked to stop (a closed pipe, say, which failed the output written
        // into it too), or a thread of the plug-in ended the process: the
        // frame drawn is whole in every output still open.
        result.stoppedBy = stopSignal();
        if (!result.ok || result.stoppedBy != 0 || pendingPluginEnd() != nullptr) {
            break;
        }
    }
    // The outputs' workers finish the frames drawn; a failure found then
    // fails the run as one found on the way.
    std::string lastError;
    if (!outputs.endFrames(&lastError)) {
        result.error += (result.ok ? "" : "; ") + lastError;
        result.ok = false;
    }
    return result;
}
