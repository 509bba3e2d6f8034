/*
 * Ties each output option to the test that tells whether the settings ask for it and to the
 * function that makes its adapter. RunOutputs walks the table once, when it is constructed, and
 * keeps the adapters it makes in row order, so that order also governs how they are opened and
 * closed.
 */
#include "host/output/output_registry.h"

#include "host/file/path_from_start.h"

// The adapters, each beside its writer.
std::unique_ptr<FrameOutput> gifOutput(const OutputSettings& settings, const OutputPlace& place);
std::unique_ptr<FrameOutput> videoOutput(const OutputSettings& settings, const OutputPlace& place);
std::unique_ptr<FrameOutput> sheetOutput(const OutputSettings& settings, const OutputPlace& place);
std::unique_ptr<FrameOutput> frameFilesOutput(const OutputSettings& settings, const OutputPlace& place);
std::unique_ptr<FrameOutput> traceOutput(const OutputSettings& settings, const OutputPlace& place);
std::unique_ptr<FrameOutput> recordingOutput(const OutputSettings& settings, const OutputPlace& place);
std::unique_ptr<FrameOutput> screenshotOutput(const OutputSettings& settings, const OutputPlace& place);

std::string OutputPlace::fromStart(const std::string& path) const { return pathFromStart(start, path); }

const std::vector<OutputKind>& outputKinds()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A further kind of output needs its factory declared above and a row here.
    static const std::vector<OutputKind> kinds = {
        {"--gif", true, [](const OutputSettings& s) { return !s.gif.empty(); }, gifOutput},
        {"--video", true, [](const OutputSettings& s) { return !s.video.empty(); }, videoOutput},
        {"--sheet", true, [](const OutputSettings& s) { return !s.sheet.empty(); }, sheetOutput},
        {"--frames-dir", true, [](const OutputSettings& s) { return !s.framesDir.empty(); }, frameFilesOutput},
        {"--trace", false, [](const OutputSettings& s) { return !s.trace.empty(); }, traceOutput},
        {"--record", false, [](const OutputSettings& s) { return !s.record.empty(); }, recordingOutput},
        {"--screenshot", true, [](const OutputSettings& s) { return !s.screenshot.empty(); }, screenshotOutput},
    };
    return kinds;
}
