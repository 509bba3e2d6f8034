#include "host/app/command_line.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

#include "host/controls/camera_text.h"
#include "host/output/video_writer.h"
#include "host/session/session_language.h"
#include "host/text/help_columns.h"
#include "host/text/number_parser.h"
#include "host/text/number_text.h"
#include "host/text/quoted_text.h"
#include "host/wedge/wedge_product.h"

namespace {

constexpr const char* kModes = "Modes";
constexpr const char* kSession = "Session";
constexpr const char* kPictures = "Pictures and trace (headless or window; the view only, without the panel)";
constexpr const char* kClock = "Clock";
constexpr const char* kWindow = "Window";
constexpr const char* kWedges = "Wedges (one session over a grid of slider values; see docs/wedges.md)";
constexpr const char* kOther = "Other";

// Stores an option's value into the options; false with `wants` saying what
// the value should have been.
using Store = std::function<bool(HostOptions& options, const std::string& value, std::string* wants)>;

struct OptionEntry {
    const char* section;    // the --help heading it is listed under
    const char* name;       // "--size"
    const char* shortName;  // "-h", or null
    const char* argument;   // "WxH" for an option with a value; null for a flag
    const char* help;       // '\n' continues on a further line
    Store store;
    OptionRole role = OptionRole::Plain;
    bool repeatable = false;  // may be given more than once
};

// A whole number within low..high, as an int.
bool parseInt(const std::string& text, int low, int high, int* out)
{
    long long value = 0;
    if (parseInteger(text, low, high, &value) != IntegerText::Read) {
        return false;
    }
    *out = static_cast<int>(value);
    return true;
}

Store text(std::string HostOptions::*field)
{
    return [field](HostOptions& o, const std::string& value, std::string*) {
        o.*field = value;
        return true;
    };
}

Store setTo(bool HostOptions::*field, bool on)
{
    return [field, on](HostOptions& o, const std::string&, std::string*) {
        o.*field = on;
        return true;
    };
}

Store mode(HostOptions::Mode chosen)
{
    return [chosen](HostOptions& o, const std::string&, std::string*) {
        o.mode = chosen;
        return true;
    };
}

bool storeSetting(HostOptions& o, const std::string& value, std::string* wants)
{
    SliderSetting setting;
    if (!parseSliderSetting(value, &setting, wants)) {
        *wants = "LABEL=VALUE, a slider's label and a number, as in delay=3";
        return false;
    }
    o.settings.push_back(setting);
    return true;
}

bool storeWedge(HostOptions& o, const std::string& value, std::string* wants)
{
    WedgeAxis axis;
    std::string problem;
    if (!parseWedgeAxis(value, &axis, &problem)) {
        *wants = "LABEL=VALUES (" + problem + ")";
        return false;
    }
    o.wedge.push_back(axis);
    return true;
}

Store wholeNumber(int HostOptions::*field, int low, int high)
{
    return [field, low, high](HostOptions& o, const std::string& value, std::string* wants) {
        *wants = "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
        return parseInt(value, low, high, &(o.*field));
    };
}

bool storeSize(HostOptions& o, const std::string& value, std::string* wants)
{
    *wants = "WIDTHxHEIGHT, each 16 to 8192, as in 640x480";
    const std::size_t x = value.find('x');
    o.sizeGiven = true;
    return x != std::string::npos && parseInt(value.substr(0, x), 16, 8192, &o.width) &&
           parseInt(value.substr(x + 1), 16, 8192, &o.height);
}

// Seconds as a number (0.02) or a fraction of two (1/60).
bool storeStep(HostOptions& o, const std::string& value, std::string* wants)
{
    *wants = "seconds per frame, above 0 and at most 10, as a number (0.02) or a fraction (1/60)";
    const std::size_t slash = value.find('/');
    double step = 0;
    if (slash == std::string::npos) {
        if (!parseReal(value, &step)) {
            return false;
        }
    } else {
        double numerator = 0, denominator = 0;
        if (!parseReal(value.substr(0, slash), &numerator) || !parseReal(value.substr(slash + 1), &denominator) ||
            denominator == 0) {
            return false;
        }
        step = numerator / denominator;
    }
    if (!std::isfinite(step) || step <= 0 || step > 10) {
        return false;
    }
    o.step = step;
    return true;
}

// "N" or "FIRST-LAST", session frame numbers from 0.
bool storeFrames(HostOptions& o, const std::string& value, std::string* wants)
{
    *wants = "a session frame N or a range FIRST-LAST (from 0, FIRST at most LAST), as in 120 or 0-59";
    constexpr long long kMost = 1LL << 40;
    const std::size_t dash = value.find('-');
    long long first = 0, last = 0;
    if (dash == std::string::npos) {
        if (parseInteger(value, 0, kMost, &first) != IntegerText::Read) {
            return false;
        }
        last = first;
    } else if (parseInteger(value.substr(0, dash), 0, kMost, &first) != IntegerText::Read ||
               parseInteger(value.substr(dash + 1), 0, kMost, &last) != IntegerText::Read || first > last) {
        return false;
    }
    o.firstFrame = first;
    o.lastFrame = last;
    return true;
}

bool storeCamera(HostOptions& o, const std::string& value, std::string* wants)
{
    *wants = "YAW,PITCH,DISTANCE or YAW,PITCH,DISTANCE,TX,TY,TZ (degrees, scene units), as in 10,20,30";
    std::vector<std::string> words;
    for (std::size_t start = 0;;) {
        const std::size_t comma = value.find(',', start);
        words.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    CameraTextFault fault{};
    std::string problem;
    if (!parseCameraText(words, &o.camera, &fault, &problem)) {
        if (fault == CameraTextFault::Limits) {
            *wants = "a view within the camera's limits (" + problem + ")";
        }
        return false;
    }
    return true;
}

std::string cameraHelp()
{
    return "where the view starts; default fit: the host draws the\n"
           "plug-in's scene once, unseen, before the first frame and\n"
           "frames all of it from in front (+z), a little above.\n"
           "Else the eye is DISTANCE scene units from the target,\n"
           "turned YAW degrees about the vertical (0: in front, +z;\n"
           "90: on the right, +x) and raised PITCH degrees; the\n"
           "target TX,TY,TZ defaults to the fitted view's.\n"
           "Limits: yaw -360..360, pitch -" +
           numberText(Camera::kMaxPitch) + ".." + numberText(Camera::kMaxPitch) + ", distance " +
           numberText(Camera::kMinDistance) + ".." + numberText(Camera::kMaxDistance) +
           ".\nIn a window, the mouse orbits and zooms from there";
}

std::string wedgeHelp()
{
    return "run the session once per value of the slider LABEL:\n"
           "VALUES a list (0,0.5,1) or LOW:HIGH:COUNT (0:1:5);\n"
           "repeatable, the variations are the cross product (at\n"
           "most " +
           std::to_string(kMaxWedgeVariations) +
           "), each a headless run with --set; an\n"
           "output path then holds {wedge}, the variation's name";
}

const std::vector<OptionEntry>& options()
{
    static const std::string cameraHelpText = cameraHelp();
    static const std::string wedgeHelpText = wedgeHelp();
    static const std::vector<OptionEntry> table = {
        {kModes, "--headless", nullptr, nullptr,
         "draw offscreen (EGL, Mesa's software renderer); needs\n"
         "no display; the default when DISPLAY is not set",
         mode(HostOptions::Mode::Headless), OptionRole::Wedge},
        {kModes, "--window", nullptr, nullptr,
         "open a window with the control panel; the default\n"
         "when DISPLAY is set",
         mode(HostOptions::Mode::Window), OptionRole::Wedge},

        {kSession, "--session", nullptr, "FILE", "run the session in FILE ('-' reads stdin)",
         text(&HostOptions::session), OptionRole::Path},
        {kSession, "--demo", nullptr, nullptr,
         "run the built-in demo session; without --workdir in\n"
         "a new temporary work folder, whose path is printed",
         setTo(&HostOptions::demo, true)},
        {kSession, "--print-demo", nullptr, nullptr, "print the demo session and exit",
         setTo(&HostOptions::printDemo, true)},
        {kSession, "--workdir", nullptr, "DIR",
         "run the plug-in in DIR, the work folder, where it\n"
         "keeps its files and the session's files go; output\n"
         "paths stay relative to the starting directory",
         text(&HostOptions::workdir), OptionRole::Path},

        {kPictures, "--size", nullptr, "WxH",
         "the picture's size (default 640x480); in a window,\n"
         "the window's (default 1280x720: view and panel)",
         storeSize},
        {kPictures, "--samples", nullptr, "N", "anti-aliasing samples per pixel (default 4; 1: off)",
         wholeNumber(&HostOptions::samples, 1, 64)},
        {kPictures, "--camera", nullptr, "fit|YAW,PITCH,DISTANCE[,TX,TY,TZ]", cameraHelpText.c_str(), storeCamera},
        {kPictures, "--gif", nullptr, "FILE", "animated GIF of the frames", text(&HostOptions::gif),
         OptionRole::Output},
        {kPictures, "--gif-every", nullptr, "N", "keep every Nth frame in the GIF (default 2)",
         wholeNumber(&HostOptions::gifEvery, 1, 1000)},
        {kPictures, "--video", nullptr, "FILE",
         "video of the frames, the GIF's pictures in full colour:\n"
         ".mp4 or .mkv (H.264) or .webm (VP9)",
         text(&HostOptions::video), OptionRole::Output},
        {kPictures, "--video-fps", nullptr, "N",
         "the video's frames a second (default: the animation's,\n"
         "1 / --step); frames are dropped or repeated to match,\n"
         "so the video lasts as long as the animation",
         wholeNumber(&HostOptions::videoFps, 1, VideoWriter::kMaxFramesPerSecond)},
        {kPictures, "--sheet", nullptr, "FILE", "contact-sheet PNG of evenly spaced session frames",
         text(&HostOptions::sheet), OptionRole::Output},
        {kPictures, "--sheet-count", nullptr, "N", "frames on the sheet (default 12)",
         wholeNumber(&HostOptions::sheetCount, 1, 400)},
        {kPictures, "--sheet-columns", nullptr, "N", "frames per row of the sheet (default 4)",
         wholeNumber(&HostOptions::sheetColumns, 1, 40)},
        {kPictures, "--frames-dir", nullptr, "DIR",
         "one PNG per frame: DIR/frame-00000.png, ...; a folder\n"
         "that holds frame-NNNNN.png files already is refused",
         text(&HostOptions::framesDir), OptionRole::Output},
        {kPictures, "--overwrite-frames", nullptr, nullptr,
         "--frames-dir: remove the folder's frame-NNNNN.png\n"
         "files first (and nothing else)",
         setTo(&HostOptions::overwriteFrames, true)},
        {kPictures, "--frames", nullptr, "N|FIRST-LAST",
         "the pictures (GIF, sheet, --frames-dir, screenshot)\n"
         "keep only session frame N or frames FIRST to LAST,\n"
         "numbered as in the session (from 0); the whole\n"
         "session still runs, and the trace and recording\n"
         "hold all of it; the screenshot is frame LAST",
         storeFrames},
        {kPictures, "--trace", nullptr, "FILE",
         "CSV ('-': stdout), one line per drawing-library call:\n"
         "  frame,time,mode,call,kind,arg1,arg2,arg3,x,y,z\n"
         "mode: playing or editing (the clock running or not);\n"
         "kind: box, sphere, cylinder or diffuse_color, with\n"
         "its arguments (unused ones empty); x,y,z: the\n"
         "modelview's translation at the call; a frame with no\n"
         "call has one line, call empty",
         text(&HostOptions::trace), OptionRole::Output},
        {kPictures, "--screenshot", nullptr, "FILE", "PNG of the last frame (window: the whole window)",
         text(&HostOptions::screenshot), OptionRole::Output},
        {kPictures, "--no-progress", nullptr, nullptr, "no progress bar (it only shows on a terminal)",
         setTo(&HostOptions::progress, false), OptionRole::Wedge},

        {kClock, "--step", nullptr, "SECONDS",
         "animation time per frame, a number or a fraction\n"
         "(default 1/60)",
         storeStep},

        {kSession, "--set", nullptr, "LABEL=VALUE",
         "set the slider LABEL to VALUE before the first frame,\n"
         "as a set line at the top of the session would (a set\n"
         "the session makes later still wins); repeatable",
         storeSetting, OptionRole::Plain, true},

        {kWindow, "--close", nullptr, nullptr,
         "close the window once the session is over (else it\n"
         "stays open, the session's GIF, sheet and trace whole)\n"
         "Keys: Space plays or pauses, R rewinds, S steps once,\n"
         "L loops, Home resets the view, F fits it, Esc or\n"
         "Ctrl+Q quits. Mouse: drag the view to orbit, middle or\n"
         "Shift drag to pan, wheel to zoom.",
         setTo(&HostOptions::close, true)},

        {kWindow, "--record", nullptr, "FILE",
         "write what is done in the run as a session: slider\n"
         "moves, presses and releases, play, pause, rewind,\n"
         "steps and camera moves, each before the frame it\n"
         "changed; --session FILE replays it frame for frame\n"
         "(the same plug-in and --step; the session's files go\n"
         "with it). Headless, it records the session it ran",
         text(&HostOptions::record), OptionRole::Output},

        {kWedges, "--wedge", nullptr, "LABEL=VALUES", wedgeHelpText.c_str(), storeWedge, OptionRole::Wedge, true},
        {kWedges, "--wedge-sheet", nullptr, "FILE",
         "the variations side by side, each labelled with its\n"
         "values: a PNG at the screenshot's frame (the last, or\n"
         "--frames' LAST), or .gif, .mp4, .mkv or .webm: every\n"
         "frame of --frames; columns follow the first --wedge,\n"
         "rows the second",
         text(&HostOptions::wedgeSheet), OptionRole::Wedge},
        {kWedges, "--jobs", nullptr, "N",
         "variations run at once, each a modeler-host process\n"
         "(default: the cores this host may use)",
         wholeNumber(&HostOptions::jobs, 1, 1024), OptionRole::Wedge},
        {kWedges, "--wedge-list", nullptr, "FILE",
         "run nothing: write one command line per variation\n"
         "(absolute paths) for GNU parallel or any job runner;\n"
         "the tiles and the manifest wedge.txt go in FILE's folder",
         text(&HostOptions::wedgeList), OptionRole::Wedge},
        {kWedges, "--wedge-slurm", nullptr, "FILE",
         "run nothing: write a Slurm batch script, an array of\n"
         "one task per variation (sbatch FILE); the tiles and\n"
         "wedge.txt go in FILE's folder",
         text(&HostOptions::wedgeSlurm), OptionRole::Wedge},
        {kWedges, "--wedge-gather", nullptr, "DIR",
         "run nothing: make --wedge-sheet from the tiles of a\n"
         "wedge written by --wedge-list or --wedge-slurm in DIR",
         text(&HostOptions::wedgeGather), OptionRole::Wedge},

        {kOther, "--modeler", nullptr, "FILE",
         "the drawing library (default: the one built with\n"
         "this host, else libmodeler.so on the library path)",
         text(&HostOptions::modeler), OptionRole::Path},
        {kOther, "--list-controls", nullptr, nullptr,
         "print the control panel after init; headless without\n"
         "a session, only that: no frame, no file; in a window,\n"
         "also each widget once it is on screen",
         setTo(&HostOptions::listControls, true)},
        {kOther, "--version", nullptr, nullptr, "print the version", setTo(&HostOptions::version, true)},
        {kOther, "--help", "-h", nullptr, "this text", setTo(&HostOptions::help, true)},
    };
    return table;
}

constexpr double kMaxGifFrameSeconds = 655.35;

const OptionEntry* findOption(const std::string& name)
{
    for (const OptionEntry& option : options()) {
        if (name == option.name || (option.shortName != nullptr && name == option.shortName)) {
            return &option;
        }
    }
    return nullptr;
}

// One table row as --help shows it: the option, then its help in a column.
std::string helpEntry(const OptionEntry& option)
{
    std::string term = option.shortName != nullptr ? std::string(option.shortName) + ", " : std::string();
    term += option.name;
    if (option.argument != nullptr) {
        term += " " + std::string(option.argument);
    }
    return helpColumns(term, option.help);
}

// The plug-in, the one argument that is not an option.
bool readPlugin(const std::string& arg, HostOptions* options, std::string* error)
{
    if (arg.empty()) {
        *error = "an empty plug-in name";
        return false;
    }
    if (!options->plugin.empty()) {
        *error = "one plug-in at a time: " + shownQuoted(options->plugin) + " and " + shownQuoted(arg);
        return false;
    }
    options->plugin = arg;
    options->arguments.push_back({"", arg, true, OptionRole::Path});
    return true;
}

// The option at argv[*i], and its value; *i moves past what it read.
bool readOption(int argc, const char* const* argv, int* i, std::set<std::string>* given, HostOptions* options,
                std::string* error)
{
    const std::string arg = argv[*i];
    // An option's value is the next argument or follows '='.
    const std::size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
    const std::string name = arg.substr(0, equals);
    const OptionEntry* option = findOption(name);
    if (option == nullptr) {
        *error = "unknown option " + shownQuoted(arg) + " (see --help)";
        return false;
    }
    if (!given->insert(option->name).second && !option->repeatable) {
        *error = "option " + std::string(option->name) + " is given twice";
        return false;
    }
    std::string value;
    if (option->argument == nullptr && equals != std::string::npos) {
        *error = "option " + name + " takes no value";
        return false;
    }
    if (option->argument != nullptr) {
        if (equals == std::string::npos && *i + 1 >= argc) {
            *error = "option " + name + " needs a value";
            return false;
        }
        value = equals != std::string::npos ? arg.substr(equals + 1) : argv[++*i];
        if (value.empty()) {
            *error = "option " + name + " needs a value; got an empty one";
            return false;
        }
    }
    std::string wants;
    if (!option->store(*options, value, &wants)) {
        *error = name;
        *error += " wants " + wants + "; got " + shownQuoted(value);
        return false;
    }
    options->arguments.push_back({option->name, value, option->argument != nullptr, option->role});
    return true;
}

// The rules between options, once all are read.
bool checkCrossOptions(const HostOptions& options, std::string* error)
{
    const std::set<std::string>& given = options.given;
    if (given.count("--headless") != 0 && given.count("--window") != 0) {
        *error = "--headless and --window both choose the mode; give one";
        return false;
    }
    if (options.demo && !options.session.empty()) {
        *error = "--demo and --session both name a session; give one";
        return false;
    }
    // A GIF frame shows for at most 65535 centiseconds.
    const double gifFrameSeconds = options.gifEvery * options.step;
    if (!options.gif.empty() && gifFrameSeconds > kMaxGifFrameSeconds) {
        *error = "--gif-every " + std::to_string(options.gifEvery) + " with this --step shows each GIF frame for " +
                 numberText(gifFrameSeconds) + " s, longer than a GIF frame can show (" +
                 numberText(kMaxGifFrameSeconds) + " s)";
        return false;
    }
    // Without --video-fps the video runs at the animation's own rate.
    const double animationRate = 1 / options.step;
    if (!options.video.empty() && options.videoFps == 0 && animationRate > VideoWriter::kMaxFramesPerSecond) {
        *error = "--video at this --step's rate, " + numberText(animationRate) +
                 " frames a second, is more than a video takes (" + std::to_string(VideoWriter::kMaxFramesPerSecond) +
                 "): give --video-fps";
        return false;
    }
    return true;
}

}  // namespace

bool parseCommandLine(int argc, const char* const* argv, HostOptions* options, std::string* error)
{
    std::set<std::string> given;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool isOption = arg.size() >= 2 && arg[0] == '-';
        if (!(isOption ? readOption(argc, argv, &i, &given, options, error) : readPlugin(arg, options, error))) {
            return false;
        }
    }
    options->given = given;
    return checkCrossOptions(*options, error);
}

std::string usageLine() { return "Usage: modeler-host [options] [PLUGIN.so]"; }

std::string versionText() { return std::string("modeler-host ") + MODELER_HOST_VERSION; }

std::string usageText()
{
    std::string text = usageLine() + R"(

A stand-in modeler host. It loads a model plug-in (any shared library with the
entry points patchControl, getExportModelName, assignID, init and
redraw_driver), loads the drawing library libmodeler.so for it, builds a
control panel from the sliders and buttons the plug-in registers, and calls
redraw_driver once per frame with an animation clock that advances by a fixed
step per frame, so every run is reproducible.

PLUGIN.so defaults to the plug-in built with the host; a PLUGIN.so or
--modeler FILE without a slash is that file in the current folder. Headless,
a run needs --session, --demo or --list-controls; the host never writes into
the current folder unasked.
)";
    const char* section = nullptr;
    for (const OptionEntry& option : options()) {
        if (option.section != section) {
            section = option.section;
            text += "\n" + std::string(section) + ":\n";
        }
        text += helpEntry(option);
    }
    text += "\n" + sessionLanguageHelp();
    text += "A press or release sets the button's state at once, headless or in a\n"
            "window (where a mouse press on the panel's button does the same).\n";
    text += R"(
Exit status: 0 done; 1 could not render or write; 2 bad input (options,
session, output paths, plug-in or drawing library not loadable, entry point
missing or not a function, the plug-in's init returning false); 3 the
plug-in called a callback it must never call (arguments 1, 4, 6, 9, 10 of
patchControl); 130 or 143 stopped by SIGINT or SIGTERM, after finishing the
frame being drawn and closing every output; a plug-in that crashes ends the
host by its signal, after one line naming the entry point. With --wedge: 0
every variation succeeded; 1 one or more failed, each named; 2 the wedge
was refused before any variation ran.
)";
    return text;
}
