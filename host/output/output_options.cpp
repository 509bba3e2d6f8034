/*
 * Builds the table of options that fill an OutputSettings, one row each with its help, the value
 * that stores it and the conditions it needs to have an effect. outputOptionRows() puts the list
 * together from three helpers: pathRow() for an option that names an output's destination,
 * settingRow() for one that depends on such a path, and framesRow() for the frame range, which
 * depends on some picture output being asked for. Fields are passed as member pointers and
 * conditions as functions of the settings, so the rows are built before any settings are looked
 * at. Which outputs make pictures comes from the registry.
 */
#include "host/output/output_options.h"

#include "host/options/option_values.h"
#include "host/output/output_registry.h"
#include "host/output/video_writer.h"
#include "host/text/number_parser.h"

namespace {

using Row = OptionRow<OutputSettings>;

// The highest session frame --frames takes, far past any session's length.
constexpr long long kMostFrame = 1LL << 40;

// "N" or "FIRST-LAST", session frame numbers from 0.
bool storeFrames(OutputSettings& o, const std::string& value, std::string* wants)
{
    *wants = "a session frame N or a range FIRST-LAST (from 0, FIRST at most LAST), as in 120 or 0-59";
    // 0-59 is split at index 1 into 0 and 59, while 120 has no dash and is read whole.
    const std::size_t dash = value.find('-');
    long long first = 0, last = 0;
    if (dash == std::string::npos) {
        if (parseInteger(value, 0, kMostFrame, &first) != IntegerText::Read) {
            return false;
        }
        // A single number is a range of one frame: 120 gives 120 to 120.
        last = first;
    } else if (parseInteger(value.substr(0, dash), 0, kMostFrame, &first) != IntegerText::Read ||
               parseInteger(value.substr(dash + 1), 0, kMostFrame, &last) != IntegerText::Read || first > last) {
        // 5-3 ends here too, as both numbers read but are out of order; 7-7 passes. The order is
        // compared last, once both numbers are known to have been read.
        return false;
    }
    // Stored only after every check, so a refused value leaves both fields as they were.
    o.firstFrame = first;
    o.lastFrame = last;
    return true;
}

// An output's path, which names it.
Row pathRow(const std::string& section, const char* name, const char* argument, std::string help,
            std::string OutputSettings::*field)
{
    // No condition goes into needs: the path itself asks for the output, and settingRow() tests
    // the same field for being non-empty.
    Row row;
    row.section = section;
    row.name = name;
    row.argument = argument;
    row.help = std::move(help);
    row.value = textValue(field);
    return row;
}

// An output's setting, which has no effect without the output.
Row settingRow(const std::string& section, const char* name, const char* argument, std::string help,
               OptionValue<OutputSettings> value, std::string OutputSettings::*output, const char* outputName)
{
    Row row;
    row.section = section;
    row.name = name;
    row.argument = argument;
    row.help = std::move(help);
    row.value = std::move(value);
    // The lambda holds the member pointer, not a settings object, so it judges whichever settings
    // it is called with. For --gif-every it tests that gif is non-empty, and the text beside it
    // reads "without --gif".
    row.needs.push_back(
        {[output](const OutputSettings& o) { return !(o.*output).empty(); }, std::string("without ") + outputName});
    return row;
}

// The condition of --frames. One picture output asked for is enough; outputs the registry does not
// mark as pictures are passed over, so they alone give false.
bool anyPictureAsked(const OutputSettings& settings)
{
    for (const OutputKind& kind : outputKinds()) {
        if (kind.picture && kind.asked(settings)) {
            return true;
        }
    }
    return false;
}

// "--gif, --video, ... or --screenshot": the picture outputs, from the registry.
std::string pictureOptions()
{
    // Collected before joining, because the separator depends on which name is last, and that is
    // known only once the registry has been filtered.
    std::vector<std::string> names;
    for (const OutputKind& kind : outputKinds()) {
        if (kind.picture) {
            names.push_back(kind.option);
        }
    }
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Three names a, b and c give "a, b or c": nothing before i = 0, a comma before i = 1, and
        // " or " before i = 2, the last. Testing i == 0 first keeps a single name free of any
        // separator.
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    }
    return text;
}

// Filled in by hand, since settingRow() ties an option to one path field and this one is satisfied
// by any of several outputs.
Row framesRow(const std::string& section)
{
    Row row;
    row.section = section;
    row.name = "--frames";
    row.argument = "N|FIRST-LAST";
    row.help = "the pictures (GIF, video, sheet, --frames-dir,\n"
               "screenshot) keep only session frame N or frames\n"
               "FIRST to LAST, numbered as in the session (from 0);\n"
               "the whole session still runs, and the trace and\n"
               "recording hold all of it; the screenshot is frame LAST";
    // The range text is made from the same constant storeFrames() checks against, so the two
    // cannot drift apart; it reads "0 to 1099511627776".
    row.value = {storeFrames, "every frame", "0 to " + std::to_string(kMostFrame)};
    row.needs.push_back({anyPictureAsked, "without a picture output (" + pictureOptions() + ")"});
    return row;
}

}  // namespace

// The rows come out in the order written here. All of them go under the pictures section except
// --record, which has its own.
OptionRows<OutputSettings> outputOptionRows(const OutputSections& sections)
{
    const std::string& pictures = sections.pictures;
    OptionValue<OutputSettings> videoFps = wholeValue(&OutputSettings::videoFps, 1, VideoWriter::kMaxFramesPerSecond);
    // Changed before the list is built, because settingRow() takes the value by copy and a later
    // change would not reach the row.
    videoFps.defaultText = "1 / --step";  // 0: the animation's own rate
    OptionValue<OutputSettings> overwrite = flagValue(&OutputSettings::overwriteFrames);
    return {
        pathRow(pictures, "--gif", "FILE", "animated GIF of the frames", &OutputSettings::gif),
        settingRow(pictures, "--gif-every", "N", "keep every Nth frame in the GIF (default {default})",
                   wholeValue(&OutputSettings::gifEvery, 1, 1000), &OutputSettings::gif, "--gif"),
        pathRow(pictures, "--video", "FILE",
                "video of the frames, the GIF's pictures in full colour:\n"
                ".mp4 or .mkv (H.264) or .webm (VP9)",
                &OutputSettings::video),
        settingRow(pictures, "--video-fps", "N",
                   "the video's frames a second (default: the animation's,\n"
                   "{default}); frames are dropped or repeated to match,\n"
                   "so the video lasts as long as the animation",
                   videoFps, &OutputSettings::video, "--video"),
        pathRow(pictures, "--sheet", "FILE", "contact-sheet PNG of evenly spaced session frames",
                &OutputSettings::sheet),
        settingRow(pictures, "--sheet-count", "N", "frames on the sheet (default {default})",
                   wholeValue(&OutputSettings::sheetCount, 1, 400), &OutputSettings::sheet, "--sheet"),
        settingRow(pictures, "--sheet-columns", "N", "frames per row of the sheet (default {default})",
                   wholeValue(&OutputSettings::sheetColumns, 1, 40), &OutputSettings::sheet, "--sheet"),
        pathRow(pictures, "--frames-dir", "DIR",
                "one PNG per frame: DIR/frame-00000.png, ...; a folder\n"
                "that holds frame-NNNNN.png files already is refused",
                &OutputSettings::framesDir),
        settingRow(pictures, "--overwrite-frames", "",
                   "--frames-dir: remove the folder's frame-NNNNN.png\n"
                   "files first (and nothing else)",
                   overwrite, &OutputSettings::framesDir, "--frames-dir"),
        framesRow(pictures),
        pathRow(pictures, "--trace", "FILE",
                "CSV ('-': stdout), one line per drawing-library call:\n"
                "  frame,time,mode,call,kind,arg1,arg2,arg3,x,y,z\n"
                "mode: playing or editing (the clock running or not);\n"
                "kind: box, sphere, cylinder or diffuse_color, with\n"
                "its arguments (unused ones empty); x,y,z: the\n"
                "modelview's translation at the call; a frame with no\n"
                "call has one line, call empty",
                &OutputSettings::trace),
        pathRow(pictures, "--screenshot", "FILE", "PNG of the last frame (window: the whole window)",
                &OutputSettings::screenshot),
        pathRow(sections.recording, "--record", "FILE",
                "write what is done in the run as a session: slider\n"
                "moves, presses and releases, play, pause, rewind,\n"
                "steps and camera moves, each before the frame it\n"
                "changed; --session FILE replays it frame for frame\n"
                "(the same plug-in and --step; the session's files go\n"
                "with it). Headless, it records the session it ran",
                &OutputSettings::record),
    };
}
