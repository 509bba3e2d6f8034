#include "host/app/frame_loop.h"

#include "host/app/stop_signals.h"

LoopResult runFrameLoop(ModelerHost& host, FrameSurface& surface, SessionRunner* session, RunOutputs& outputs,
                        const std::function<void()>& sessionOver)
{
    LoopResult result;
    // Measured before the session's first commands touch the panel, and only
    // when the run shows it: a session that sets its own view first draws
    // exactly the frames it would without it.
    const bool startsFromFit = host.startsFromFittedView();
    if (session != nullptr ? session->needsFittedView(startsFromFit) : startsFromFit) {
        const DrawArea area = surface.drawArea();
        host.fitCamera(area.width, area.height);
        if (session != nullptr) {
            session->useFittedView(host.fittedCamera());
        }
    }
    bool sessionRunning = session != nullptr;
    if (!sessionRunning) {
        surface.sessionEnded();
    }
    while (true) {
        bool fromSession = false;
        if (sessionRunning) {
            fromSession = session->nextFrame();
            if (!fromSession) {
                sessionRunning = false;
                surface.sessionEnded();
                if (surface.staysOpen() && sessionOver) {
                    sessionOver();
                }
            }
        }
        if (!fromSession && !surface.staysOpen()) {
            break;
        }
        if (!surface.beginFrame()) {
            break;
        }
        outputs.beforeFrame();
        const DrawArea area = surface.drawArea();
        const long long seekTo = fromSession ? session->seekTo() : surface.takeSeek();
        const FrameRecord record = seekTo >= 0 ? host.drawFrameAt(seekTo, area.width, area.height, area.x, area.y)
                                               : host.drawFrame(area.width, area.height, area.x, area.y);
        result.ok = outputs.addFrame(
            record, fromSession, [&surface] { return surface.capture(); }, &result.error);
        surface.finishFrame(record);
        // Asked to stop (a closed pipe, say, which failed the output written
        // into it too): the frame drawn is whole in every output still open.
        result.stoppedBy = stopSignal();
        if (!result.ok || result.stoppedBy != 0) {
            break;
        }
    }
    outputs.endFrames();
    return result;
}
