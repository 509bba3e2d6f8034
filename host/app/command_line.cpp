/*
 * Builds the table of modeler-host's options and reads the command line against it. Small helpers
 * make one row each: a store function that checks a value and puts it in HostOptions, with the
 * texts for its default and range. makeRows joins the host's rows with the outputs' in help order,
 * then wraps each store so that an accepted option is also noted in HostOptions::arguments.
 * parseCommandLine runs argv over that table and takes the plug-in name through a callback of its
 * own, while usageText prints the same table, so parser and help cannot drift apart.
 */
#include "host/app/command_line.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "host/controls/camera_text.h"
#include "host/options/option_help.h"
#include "host/options/option_parsing.h"
#include "host/options/option_values.h"
#include "host/output/video_writer.h"
#include "host/session/session_language.h"
#include "host/text/number_parser.h"
#include "host/text/number_text.h"
#include "host/text/quoted_text.h"
#include "host/wedge/wedge_product.h"
#include "host/window/window_help.h"
#include "host/window/window_surface.h"

namespace {

using Row = OptionRow<HostOptions>;
using Value = OptionValue<HostOptions>;

constexpr const char* kModes = "Modes";
constexpr const char* kSession = "Session";
constexpr const char* kPictures = "Pictures and trace (headless or window; the view only, without the panel)";
constexpr const char* kClock = "Clock";
constexpr const char* kWindow = "Window";
constexpr const char* kWedges = "Wedges (one session over a grid of slider values; see docs/wedges.md)";
constexpr const char* kOther = "Other";

// These bounds serve the --size check, its refusal text and the range shown in the help, so a
// change here reaches all three.
constexpr int kMinSide = 16;
constexpr int kMaxSide = 8192;
constexpr double kMaxStep = 10;
// A GIF frame shows for at most 65535 centiseconds.
constexpr double kMaxGifFrameSeconds = 655.35;

// Fills only what a row needs to be parsed and shown. Its needs, rule, short name and repeatable
// mark keep their defaults, and callers set them on the returned row before adding it to the
// table.
Row row(const char* section, const char* name, const char* argument, std::string help, Value value)
{
    Row made;
    made.section = section;
    made.name = name;
    made.argument = argument;
    made.help = std::move(help);
    made.value = std::move(value);
    return made;
}

// The lambda holds `chosen` by value because it lives on in the static table, long after this call
// has returned.
Value mode(HostOptions::Mode chosen)
{
    return {[chosen](HostOptions& o, const std::string&, std::string*) {
                o.mode = chosen;
                return true;
            },
            "", ""};
}

std::string sizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// A store function writes `wants` before it parses, so that each false return already has its
// message. On false `o` can be half changed (sizeGiven is set first, the width before the height
// is read), so it is not to be used after a refusal.
bool storeSize(HostOptions& o, const std::string& value, std::string* wants)
{
    *wants = "WIDTHxHEIGHT, each " + wholeRangeText(kMinSide, kMaxSide) + ", as in 640x480";
    const std::size_t x = value.find('x');
    o.sizeGiven = true;
    // For 640x480 the x is at index 3, giving "640" and "480". The npos test has to come first:
    // without an x, x + 1 would wrap to 0 and a plain "640" would be read as both width and
    // height.
    return x != std::string::npos && parseWholeNumber(value.substr(0, x), kMinSide, kMaxSide, &o.width) &&
           parseWholeNumber(value.substr(x + 1), kMinSide, kMaxSide, &o.height);
}

// Seconds as a number (0.02) or a fraction of two (1/60).
bool readStep(const std::string& value, double* step)
{
    // Splits at the first slash: 1/60 becomes 1 and 60 and gives about 0.0167, while 0.02 has no
    // slash and is read directly. Range and sign are left to storeStep.
    const std::size_t slash = value.find('/');
    if (slash == std::string::npos) {
        return parseReal(value, step);
    }
    double numerator = 0, denominator = 0;
    // A zero denominator is refused before the division, so 1/0 leaves `step` as it was.
    if (!parseReal(value.substr(0, slash), &numerator) || !parseReal(value.substr(slash + 1), &denominator) ||
        denominator == 0) {
        return false;
    }
    *step = numerator / denominator;
    return true;
}

bool storeStep(HostOptions& o, const std::string& value, std::string* wants)
{
    *wants = "seconds per frame, above 0 and at most " + numberText(kMaxStep) +
             ", as a number (0.02) or a fraction (1/60)";
    double step = 0;
    // isfinite is needed beside the range tests: a NaN compares false with both bounds and would
    // pass them. The value goes through a local, so a refused step leaves o.step unchanged.
    if (!readStep(value, &step) || !std::isfinite(step) || step <= 0 || step > kMaxStep) {
        return false;
    }
    o.step = step;
    return true;
}

// A step of a whole frame rate as the fraction it is ("1/60").
std::string stepText(double step)
{
    // A step of 0.02 gives exactly 50 and prints as 1/50; 0.03 gives 33.33..., not a whole rate,
    // and prints as the plain number. The step must not be zero.
    const double perSecond = 1 / step;
    return perSecond == std::round(perSecond) ? "1/" + numberText(perSecond) : numberText(step);
}

bool storeCamera(HostOptions& o, const std::string& value, std::string* wants)
{
    *wants = "YAW,PITCH,DISTANCE or YAW,PITCH,DISTANCE,TX,TY,TZ (degrees, scene units), as in 10,20,30";
    std::vector<std::string> words;
    // Cuts at every comma and keeps empty words, so 10,20,30 gives three words, 10,,30 also three
    // with an empty one in the middle, and fit just one. parseCameraText thus sees the true number
    // of fields. The last word, which no comma ends, is taken before the loop breaks.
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
        // Only a view outside the limits swaps the format text for the parser's own reason; any
        // other fault keeps the description of the format, which is what the user then needs.
        if (fault == CameraTextFault::Limits) {
            *wants = "a view within the camera's limits (" + problem + ")";
        }
        return false;
    }
    return true;
}

// Pitch and distance follow Camera's constants, but the yaw bounds are written out here and have
// to be kept in step by hand.
std::string cameraLimits()
{
    return "yaw -360..360, pitch -" + numberText(Camera::kMaxPitch) + ".." + numberText(Camera::kMaxPitch) +
           ", distance " + numberText(Camera::kMinDistance) + ".." + numberText(Camera::kMaxDistance);
}

Row cameraRow()
{
    Row camera = row(kPictures, "--camera", "fit|YAW,PITCH,DISTANCE[,TX,TY,TZ]",
                     "where the view starts; default {default}: the host draws the\n"
                     "plug-in's scene once, unseen, before the first frame and\n"
                     "frames all of it from in front (+z), a little above.\n"
                     "Else the eye is DISTANCE scene units from the target,\n"
                     "turned YAW degrees about the vertical (0: in front, +z;\n"
                     "90: on the right, +x) and raised PITCH degrees; the\n"
                     "target TX,TY,TZ defaults to the fitted view's.\n"
                     "Limits: " +
                         cameraLimits() + ".\nIn a window, the mouse orbits and zooms from there",
                     {storeCamera, "fit", cameraLimits()});
    return camera;
}

// What an option of the frame needs: a frame drawn at all.
bool drawsFrames(const HostOptions& o)
{
    // False only when all four conditions meet: headless, no session file, no demo, and
    // --list-controls. Mode::Automatic does not count as headless, so the mode must be settled
    // before this is asked.
    return !(o.mode == HostOptions::Mode::Headless && o.session.empty() && !o.demo && o.listControls);
}
const OptionNeed<HostOptions> kDrawnFrame{drawsFrames, "here: --list-controls without a session draws no frame"};

// Automatic counts as not headless here too, so the needs built on this hold their meaning only
// once the mode is settled.
bool headless(const HostOptions& o) { return o.mode == HostOptions::Mode::Headless; }

// Adds to the needs the row already has and returns the changed row, so it can wrap a row() call
// directly. Use it for options that mean nothing when no frame is drawn.
Row framed(Row option)
{
    option.needs.push_back(kDrawnFrame);
    return option;
}

// Sits on the --window row and looks only for --headless, so it relies on being asked when
// --window was given. The error is written even when the rule holds; it means something only after
// a false return.
bool oneMode(const HostOptions&, const std::set<std::string>& given, std::string* error)
{
    *error = "--headless and --window both choose the mode; give one";
    return given.count("--headless") == 0;
}

// The counterpart on the --demo row. It tests the stored session, not the set of given names, so
// an empty --session value does not clash with --demo.
bool oneSession(const HostOptions& o, const std::set<std::string>&, std::string* error)
{
    *error = "--demo and --session both name a session; give one";
    return o.session.empty();
}

// The outputs that show time keep to what they can show at this step.
bool stepShown(const HostOptions& o, const std::set<std::string>&, std::string* error)
{
    // The time one GIF frame stays up: every 60th frame at a step of 10 s makes 600 s and passes,
    // every 100th makes 1000 s and is refused. Without a GIF output the product does not matter.
    const double gifFrameSeconds = o.outputs.gifEvery * o.step;
    if (!o.outputs.gif.empty() && gifFrameSeconds > kMaxGifFrameSeconds) {
        *error = "--gif-every " + std::to_string(o.outputs.gifEvery) + " with this --step shows each GIF frame for " +
                 numberText(gifFrameSeconds) + " s, longer than a GIF frame can show (" +
                 numberText(kMaxGifFrameSeconds) + " s)";
        return false;
    }
    // Without --video-fps the video runs at the animation's own rate.
    const double animationRate = 1 / o.step;
    // A videoFps of 0 means that no rate was chosen. A step of 0.001 then asks for 1000 frames a
    // second, which is held against the writer's maximum. The division above is sound because
    // storeStep refuses a step of 0.
    if (!o.outputs.video.empty() && o.outputs.videoFps == 0 && animationRate > VideoWriter::kMaxFramesPerSecond) {
        *error = "--video at this --step's rate, " + numberText(animationRate) +
                 " frames a second, is more than a video takes (" + std::to_string(VideoWriter::kMaxFramesPerSecond) +
                 "): give --video-fps";
        return false;
    }
    return true;
}

// Lifts the output rows so that their stores write into HostOptions::outputs, then takes those of
// one section. makeRows calls it once per section, which puts the outputs next to the host's own
// rows under the same heading; a row of a section nobody asks for would not reach the table.
void append(OptionRows<HostOptions>* rows, const OptionRows<OutputSettings>& outputs, const std::string& section)
{
    for (Row& output : liftedRows(outputs, &HostOptions::outputs)) {
        if (output.section == section) {
            rows->push_back(std::move(output));
        }
    }
}

// The fixed text replaces whatever the parser wrote to `wants`. Settings are appended, so several
// --set options keep their order.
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

// Unlike storeSetting, this keeps the parser's reason inside the message, since a list or
// LOW:HIGH:COUNT can go wrong in more ways. The order of the axes counts: the first gives the
// sheet's columns, the second its rows.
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

// A row marked repeatable needs a store that appends, as storeSetting and storeWedge do; one that
// assigns would keep only the last value.
Row repeated(Row option)
{
    option.repeatable = true;
    return option;
}

void addSettingRow(OptionRows<HostOptions>* rows)
{
    rows->push_back(repeated(row(kSession, "--set", "LABEL=VALUE",
                                 "set the slider LABEL to VALUE before the first frame,\n"
                                 "as a set line in front of the session's first edit,\n"
                                 "play or seek would (a set the session makes once\n"
                                 "frames are drawn still wins); repeatable",
                                 {storeSetting, "", ""})));
}

// The modes, the session and the frame's own options.
void addRunRows(OptionRows<HostOptions>* rows)
{
    // Default texts are taken from a freshly made HostOptions, so the help follows the struct when
    // a default changes there.
    const HostOptions defaults;
    rows->push_back(row(kModes, "--headless", "",
                        "draw offscreen (EGL, Mesa's software renderer); needs\n"
                        "no display; the default when DISPLAY is not set",
                        mode(HostOptions::Mode::Headless)));
    Row window = row(kModes, "--window", "",
                     "open a window with the control panel; the default\n"
                     "when DISPLAY is set",
                     mode(HostOptions::Mode::Window));
    window.rule = oneMode;
    rows->push_back(window);
    rows->push_back(row(kSession, "--session", "FILE", "run the session in FILE ('-' reads stdin)",
                        textValue(&HostOptions::session)));
    Row demo = row(kSession, "--demo", "",
                   "run the built-in demo session; without --workdir in\n"
                   "a new temporary work folder, whose path is printed",
                   flagValue(&HostOptions::demo));
    demo.rule = oneSession;
    rows->push_back(demo);
    rows->push_back(
        row(kSession, "--print-demo", "", "print the demo session and exit", flagValue(&HostOptions::printDemo)));
    rows->push_back(row(kSession, "--workdir", "DIR",
                        "run the plug-in in DIR, the work folder, where it\n"
                        "keeps its files and the session's files go; output\n"
                        "paths stay relative to the starting directory",
                        textValue(&HostOptions::workdir)));
    addSettingRow(rows);
    rows->push_back(framed(row(
        kPictures, "--size", "WxH",
        "the picture's size (default {default}); in a window,\n"
        "the window's (default " +
            sizeText(WindowOptions().width, WindowOptions().height) + ": view and panel)",
        {storeSize, sizeText(defaults.width, defaults.height), "each side " + wholeRangeText(kMinSide, kMaxSide)})));
    rows->push_back(
        framed(row(kPictures, "--samples", "N", "anti-aliasing samples per pixel (default {default}; 1: off)",
                   wholeValue(&HostOptions::samples, 1, 64))));
    rows->push_back(framed(cameraRow()));
}

// After the outputs' pictures: the progress bar, the clock, the window.
void addProgressAndClockRows(OptionRows<HostOptions>* rows)
{
    // This flag turns something off: it stores false in a member of the nested outputs, so it has
    // a store of its own where the other flags use flagValue.
    const Value noProgress{[](HostOptions& o, const std::string&, std::string*) {
                               o.outputs.progress = false;
                               return true;
                           },
                           "", ""};
    Row progress = row(kPictures, "--no-progress", "", "no progress bar (it only shows on a terminal)", noProgress);
    // At most one of these needs can fail at a time: the first fails only outside headless mode,
    // kDrawnFrame only within it. The assignment replaces the whole list, so kDrawnFrame is named
    // here instead of added by framed.
    progress.needs = {{headless, "in a window: the progress bar only shows headless"}, kDrawnFrame};
    rows->push_back(progress);
    Row step = framed(row(kClock, "--step", "SECONDS",
                          "animation time per frame, a number or a fraction\n"
                          "(default {default})",
                          {storeStep, stepText(HostOptions().step), "above 0, at most " + numberText(kMaxStep)}));
    step.rule = stepShown;
    rows->push_back(step);
    Row close = row(kWindow, "--close", "",
                    "close the window once the session is over (else it\n"
                    "stays open, the session's GIF, sheet and trace whole)\n" +
                        windowInputHelp(54),  // the window's keys and mouse, from its own table
                    flagValue(&HostOptions::close));
    close.needs = {
        {[](const HostOptions& o) { return !headless(o); }, "headless: it closes the window once the session is over"}};
    rows->push_back(close);
    Row watch = row(kWindow, "--watch", "",
                    "reload the plug-in whenever its file is rebuilt, keeping\n"
                    "the panel's values, the camera and the frame",
                    flagValue(&HostOptions::watch));
    watch.needs = {{[](const HostOptions& o) { return !headless(o); }, "headless: it reloads the plug-in in a window"}};
    rows->push_back(watch);
}

void addWedgeRows(OptionRows<HostOptions>* rows)
{
    // The axes multiply: one --wedge with the values 0,0.5,1 and another with 0:1:5 make 3 times
    // 5, so 15 runs.
    rows->push_back(repeated(row(kWedges, "--wedge", "LABEL=VALUES",
                                 "run the session once per value of the slider LABEL:\n"
                                 "VALUES a list (0,0.5,1) or LOW:HIGH:COUNT (0:1:5);\n"
                                 "repeatable, the variations are the cross product (at\n"
                                 "most " +
                                     std::to_string(kMaxWedgeVariations) +
                                     "), each a headless run with --set; an\n"
                                     "output path then holds {wedge}, the variation's name",
                                 {storeWedge, "", "at most " + std::to_string(kMaxWedgeVariations) + " variations"})));
    rows->push_back(row(kWedges, "--wedge-sheet", "FILE",
                        "the variations side by side, each labelled with its\n"
                        "values: a PNG at the screenshot's frame (the last, or\n"
                        "--frames' LAST), or .gif, .mp4, .mkv or .webm: every\n"
                        "frame of --frames; columns follow the first --wedge,\n"
                        "rows the second",
                        textValue(&HostOptions::wedgeSheet)));
    Value jobs = wholeValue(&HostOptions::jobs, 1, 1024);
    // The field's default of 0 stands for the machine's cores and lies outside the 1 to 1024 the
    // option accepts, so the help gets words in place of that number.
    jobs.defaultText = "the cores this host may use";
    rows->push_back(row(kWedges, "--jobs", "N",
                        "variations run at once, each a modeler-host process\n"
                        "(default: {default})",
                        jobs));
    rows->push_back(row(kWedges, "--wedge-list", "FILE",
                        "run nothing: write one command line per variation\n"
                        "(absolute paths) for GNU parallel or any job runner;\n"
                        "the tiles and the manifest wedge.txt go in FILE's folder",
                        textValue(&HostOptions::wedgeList)));
    rows->push_back(row(kWedges, "--wedge-slurm", "FILE",
                        "run nothing: write a Slurm batch script, an array of\n"
                        "one task per variation (sbatch FILE); the tiles and\n"
                        "wedge.txt go in FILE's folder",
                        textValue(&HostOptions::wedgeSlurm)));
    rows->push_back(row(kWedges, "--wedge-gather", "DIR",
                        "run nothing: make --wedge-sheet from the tiles of a\n"
                        "wedge written by --wedge-list or --wedge-slurm in DIR",
                        textValue(&HostOptions::wedgeGather)));
}

// What each option's value is to a wedge's variations: the paths a run reads,
// the outputs' paths (their rows' FILE or DIR), and the wedge's own options.
OptionRole roleOf(const Row& option, const std::set<std::string>& outputPaths)
{
    // The wedge test comes first, so --wedge-sheet and its neighbours are dropped from a
    // variation's command line although they take a FILE or DIR. After that, --session counts as
    // Path, an output's file as Output, and --samples, found in no set, as Plain. A new option
    // that reads a file must be added to `paths`, or its value is handed over without being made
    // absolute.
    const std::set<std::string> paths = {"--session", "--workdir", "--modeler"};
    const std::set<std::string> wedgeSets = {"--headless", "--window", "--no-progress"};
    if (option.section == kWedges || wedgeSets.count(option.name) != 0) {
        return OptionRole::Wedge;
    }
    if (paths.count(option.name) != 0) {
        return OptionRole::Path;
    }
    return outputPaths.count(option.name) != 0 ? OptionRole::Output : OptionRole::Plain;
}

// Each option, once stored, also goes on the list of the command line as given.
void recordArguments(OptionRows<HostOptions>* rows, const OptionRows<OutputSettings>& outputs)
{
    std::set<std::string> outputPaths;
    for (const OptionRow<OutputSettings>& output : outputs) {
        // The argument's text decides: an output row whose placeholder is neither FILE nor DIR is
        // treated as Plain, and its value would be the same for all variations of a wedge.
        if (output.argument == "FILE" || output.argument == "DIR") {
            outputPaths.insert(output.name);
        }
    }
    for (Row& option : *rows) {
        // A copy of the old store, because the next assignment replaces the original; a wrapper
        // that reached it by reference would end up calling itself.
        const auto store = option.value.store;
        const GivenOption given{option.name, "", option.takesValue(), roleOf(option, outputPaths)};
        // Runs the real store first and records only what it accepted, passing its `wants` through
        // on a refusal. `given` serves as a template whose value is filled in per use, so --size
        // 320x240 adds an entry with that name, that value and the role Plain. Repeated options
        // get one entry each, in the order they are stored.
        option.value.store = [store, given](HostOptions& o, const std::string& value, std::string* wants) {
            if (!store(o, value, wants)) {
                return false;
            }
            o.arguments.push_back(given);
            o.arguments.back().value = value;
            return true;
        };
    }
}

void addOtherRows(OptionRows<HostOptions>* rows)
{
    rows->push_back(row(kOther, "--modeler", "FILE",
                        "the drawing library (default: the one built with\n"
                        "this host, else libmodeler.so on the library path)",
                        textValue(&HostOptions::modeler)));
    rows->push_back(row(kOther, "--list-controls", "",
                        "print the control panel after init; headless without\n"
                        "a session, only that: no frame, no file; in a window,\n"
                        "also each widget once it is on screen",
                        flagValue(&HostOptions::listControls)));
    rows->push_back(framed(row(kOther, "--stats", "",
                               "after the run, print what the plug-in cost: its\n"
                               "redraw_driver's time per frame (median, 95th\n"
                               "percentile, worst), its GL calls per frame, the heap\n"
                               "it holds after init and at the end, and the host's\n"
                               "peak resident size (see docs/host.md)",
                               flagValue(&HostOptions::stats))));
    rows->push_back(row(kOther, "--version", "", "print the version", flagValue(&HostOptions::version)));
    Row help = row(kOther, "--help", "", "this text", flagValue(&HostOptions::help));
    help.shortName = "-h";
    rows->push_back(help);
}

OptionRows<HostOptions> makeRows()
{
    // Kept in its unlifted form because it is used three times: twice for append and once more for
    // the path names in recordArguments.
    const OptionRows<OutputSettings> outputs = outputOptionRows({kPictures, kWindow});
    OptionRows<HostOptions> rows;
    addRunRows(&rows);
    append(&rows, outputs, kPictures);
    addProgressAndClockRows(&rows);
    append(&rows, outputs, kWindow);
    addWedgeRows(&rows);
    addOtherRows(&rows);
    // Has to come last: it wraps only the rows already in the table, and an option added after it
    // would work but never reach a wedge's variations.
    recordArguments(&rows, outputs);
    return rows;
}

}  // namespace

const OptionRows<HostOptions>& hostOptionRows()
{
    // Built on the first call and kept until the process ends, so callers may hold on to the
    // reference.
    static const OptionRows<HostOptions> rows = makeRows();
    return rows;
}

bool parseCommandLine(int argc, const char* const* argv, HostOptions* options, std::string* error)
{
    const PlainArgument plugin = [options](const std::string& argument, std::string* refused) {
        // An empty name has to be refused here, since an empty options->plugin is also how the
        // next test knows that no plug-in has been named yet.
        if (argument.empty()) {
            *refused = "an empty plug-in name";
            return false;
        }
        if (!options->plugin.empty()) {
            *refused = "one plug-in at a time: " + shownQuoted(options->plugin) + " and " + shownQuoted(argument);
            return false;
        }
        options->plugin = argument;
        // The plug-in has no row, so recordArguments does not see it and it is noted here by hand.
        // The role Path lets a wedge make it absolute for its variations.
        options->arguments.push_back({"", argument, true, OptionRole::Path});
        return true;
    };
    std::set<std::string> given;
    OptionFault fault;
    if (!parseOptions(hostOptionRows(), argc, argv, plugin, options, &given, &fault)) {
        *error = optionFaultText(fault);
        return false;
    }
    // Copied only after a successful parse. After a failure `options` may already hold the values
    // stored before the fault, so the caller should report the error and not run with them.
    options->given = given;
    return true;
}

std::string usageLine() { return "Usage: modeler-host [options] [PLUGIN.so]"; }

// The std::string comes first so that + joins text; two character pointers could not be added.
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
    // The options' part comes from the table, so a new row shows up without an edit here. The
    // prose around it is fixed text, printed with its line breaks as written, and has to be
    // updated by hand when the exit statuses or entry points change.
    text += optionHelp(hostOptionRows());
    text += "\n" + sessionLanguageHelp();
    text += "A press or release sets the button's state at once, headless or in a\n"
            "window (where a mouse press on the panel's button does the same).\n";
    text += R"(
Exit status: 0 done; 1 could not render or write; 2 bad input (options,
session, output paths, plug-in or drawing library not loadable, entry point
missing or not a function, the plug-in's init returning false); 3 the
plug-in broke the boundary: it called a callback it must never call
(arguments 1, 4, 6, 9, 10 of patchControl) or ended the process from an
entry point; 129, 130, 141 or 143 stopped by SIGHUP, SIGINT, SIGPIPE or
SIGTERM (128 plus the signal), after finishing the frame being drawn and
closing every output (a second one ends the host at once); a plug-in that
crashes ends the host by its signal, after one line naming the entry point.
With --wedge: 0 every variation succeeded; 1 one or more failed, each named;
2 the wedge was refused before any variation ran.
)";
    return text;
}
