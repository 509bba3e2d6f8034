/*
 * Writes a grid of pictures as an animation, one composed sheet per session frame. The path's
 * ending picks the GIF or the video writer, and both go through one loop, which asks a schedule
 * how long each frame shows, composes the sheet from the tiles' files and hands it on. One sheet
 * is composed ahead of that, for the size the writer is opened with. A failure once the writer is
 * open ends in finish(), which removes the partial file.
 */
#include "host/wedge/wedge_animation.h"

#include <cstdio>
#include <memory>

#include "host/output/gif_schedule.h"
#include "host/output/gif_writer.h"
#include "host/output/video_writer.h"
#include "host/wedge/tile_reading.h"
#include "host/wedge/wedge_sheet.h"

namespace {

bool endsWith(const std::string& text, const char* end)
{
    const std::string tail = end;
    // The size is tested first because the subtraction would wrap for a text shorter than the
    // ending.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// One sheet of the animation: every tile at session frame `frame`.
bool sheetAt(const WedgeManifest& manifest, long long frame, Image* sheet, std::string* error)
{
    std::vector<WedgeTile> tiles;
    for (const ManifestTile& entry : manifest.tiles) {
        WedgeTile tile;
        if (!readTile(tileFramePath(entry.path, frame), &tile.picture, error)) {
            return false;
        }
        tile.lines = entry.lines;
        tiles.push_back(std::move(tile));
    }
    return composeWedgeSheet(tiles, manifest.columns, sheet, error);
}

// Each frame in turn, handed to `add` with the seconds it shows (0: not kept).
template <typename Writer, typename Schedule>
bool writeFrames(const WedgeManifest& manifest, Writer& writer, Schedule schedule, std::string* error)
{
    // Both ends count: frames 0 to 9 give ten turns.
    for (long long frame = manifest.frames.first; frame <= manifest.frames.last; ++frame) {
        const double seconds = schedule(frame);
        Image sheet;
        // A frame with 0 seconds is passed over before any of its tiles is read.
        if (seconds > 0 && !(sheetAt(manifest, frame, &sheet, error) && writer.addFrame(sheet, seconds, error))) {
            return false;
        }
    }
    return true;
}

template <typename Writer>
bool finish(Writer& writer, bool written, std::string* error)
{
    // A failed close is treated like a failed frame. Below, the removal's text is appended, so the
    // first cause stays in front.
    if (written && writer.close(error)) {
        return true;
    }
    *error += writer.removeIncomplete();
    return false;
}

bool writeGif(const WedgeManifest& manifest, const Image& first, const std::string& path, std::string* error)
{
    std::unique_ptr<GifWriter> gif = GifWriter::open(path, first.width, first.height, error);
    if (!gif) {
        return false;
    }
    GifSchedule schedule(manifest.frames.step, manifest.frames.gifEvery, manifest.frames.first);
    // The callable is copied into writeFrames, but it holds the schedule by reference, so one
    // schedule sees all the frames in order.
    const bool written = writeFrames(
        manifest, *gif, [&schedule](long long frame) { return schedule.keeps(frame) ? schedule.take() : 0.0; }, error);
    return finish(*gif, written, error);
}

bool writeVideo(const WedgeManifest& manifest, const Image& first, const std::string& path, std::string* error)
{
    const WedgeFrames& frames = manifest.frames;
    // With no rate given, a step of 1/60 second makes 60 frames a second. Each sheet is still
    // handed over with `step` seconds, whatever the rate.
    const double rate = frames.videoFps > 0 ? frames.videoFps : 1 / frames.step;
    std::unique_ptr<VideoWriter> video = VideoWriter::open(path, first.width, first.height, rate, error);
    if (!video) {
        return false;
    }
    const bool written = writeFrames(
        manifest, *video, [&frames](long long) { return frames.step; }, error);
    return finish(*video, written, error);
}

}  // namespace

bool isAnimatedSheet(const std::string& path)
{
    // The match minds case: "sheet.GIF" does not count as animated.
    return endsWith(path, ".gif") || endsWith(path, ".mp4") || endsWith(path, ".mkv") || endsWith(path, ".webm");
}

std::string tileFramePath(const std::string& folder, long long frame)
{
    // Just enough for the longest long long: 7 characters, 20 for the number with its sign, 4 for
    // the ending and the closing null. Frame 42 gives "/frame-00042.png".
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%05lld.png", frame);
    return folder + name;
}

bool writeWedgeAnimation(const WedgeManifest& manifest, const std::string& path, std::string* error)
{
    if (!manifest.frames.animated()) {
        *error = "the wedge kept no frames for an animated sheet: its tiles are single pictures; give the wedge an "
                 "animated --wedge-sheet when it is made";
        return false;
    }
    if (!endsWith(path, ".gif") && !VideoWriter::checkPath("--wedge-sheet", path, error)) {
        return false;
    }
    // The first sheet sets the size, and says early what is missing.
    Image first;
    if (!sheetAt(manifest, manifest.frames.first, &first, error)) {
        return false;
    }
    return endsWith(path, ".gif") ? writeGif(manifest, first, path, error) : writeVideo(manifest, first, path, error);
}
