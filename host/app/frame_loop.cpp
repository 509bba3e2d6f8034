#include "host/app/frame_loop.h"

#include <cstdio>

#include "host/app/stop_signals.h"
#include "host/output/png_file.h"

LoopResult runFrameLoop(ModelerHost& host, FrameSurface& surface, SessionRunner* session, FrameOutputs& outputs)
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
            }
        }
        if (!fromSession && !surface.staysOpen()) {
            break;
        }
        if (!surface.beginFrame()) {
            break;
        }
        if (outputs.recorder != nullptr) {
            outputs.recorder->beforeFrame();
        }
        const DrawArea area = surface.drawArea();
        const FrameRecord record = host.drawFrame(area.width, area.height, area.x, area.y);
        if (outputs.recorder != nullptr) {
            outputs.recorder->afterFrame(record);
        }
        const bool toGif = outputs.gif != nullptr && record.index % outputs.gifEvery == 0;
        const bool toSheet = outputs.sheet != nullptr && fromSession && outputs.sheet->wants(record.index);
        const bool toFrames = !outputs.framesDir.empty();
        if (toGif || toSheet || toFrames) {
            const Image picture = surface.capture();
            if (toGif && !outputs.gif->addFrame(picture, outputs.gifEvery * host.clock().step(), &result.error)) {
                result.ok = false;
            }
            if (toSheet) {
                outputs.sheet->add(record.index, picture, record.time);
            }
            if (toFrames) {
                char name[32];
                std::snprintf(name, sizeof name, "/frame-%05d.png", record.index);
                if (!writePng(outputs.framesDir + name, picture, &result.error)) {
                    result.ok = false;
                }
            }
        }
        if (outputs.trace != nullptr) {
            outputs.trace->write(record);
        }
        surface.finishFrame(record);
        ++result.frames;
        if (outputs.progress != nullptr) {
            outputs.progress->update(result.frames);
        }
        if (!result.ok) {
            break;
        }
        // Asked to stop: the frame drawn is whole in every output; stop here.
        if (stopSignal() != 0) {
            result.stoppedBy = stopSignal();
            break;
        }
    }
    if (outputs.progress != nullptr) {
        outputs.progress->finish();
    }
    return result;
}
