#include "host/app/frame_loop.h"

#include "host/app/stop_signals.h"

LoopResult runFrameLoop(ModelerHost& host, FrameSurface& surface, SessionRunner* session, RunOutputs& outputs)
{
    LoopResult result;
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
        const FrameRecord record = host.drawFrame(area.width, area.height, area.x, area.y);
        result.ok = outputs.addFrame(record, fromSession, [&surface] { return surface.capture(); }, &result.error);
        surface.finishFrame(record);
        if (!result.ok) {
            break;
        }
        // Asked to stop: the frame drawn is whole in every output; stop here.
        if (stopSignal() != 0) {
            result.stoppedBy = stopSignal();
            break;
        }
    }
    outputs.endFrames();
    return result;
}
