#pragma once
// modeler-host's command line: the options and their defaults. Every option
// is one row of a table (host/options/option_row.h: name, argument, help,
// default, range, what it needs, its rule with the others) from which the
// parser, --help, the no-effect warnings and the docs' test are all made;
// the outputs' rows are host/output's own.

#include <set>
#include <string>
#include <vector>

#include "host/controls/animation_clock.h"
#include "host/controls/camera_text.h"
#include "host/core/modeler_host.h"
#include "host/options/option_row.h"
#include "host/output/output_options.h"
#include "host/wedge/slider_setting.h"
#include "host/wedge/wedge_axis.h"

// What an option's value is to a wedge, which hands each variation the
// command line with its own options dropped, paths made absolute, and
// `{wedge}` in an output path replaced by the variation's name.
enum class OptionRole {
    Plain,   // handed over as it is
    Path,    // a file the run reads (or, for --workdir, works in)
    Output,  // a file the run writes: each variation needs a path of its own
    Wedge,   // the wedge's own, or one the wedge sets itself (--headless)
};

// One option as the command line gave it, in order ("" for the plug-in).
struct GivenOption {
    std::string name;
    std::string value;
    bool hasValue = false;
    OptionRole role = OptionRole::Plain;
};

struct HostOptions {
    enum class Mode { Automatic, Headless, Window };
    Mode mode = Mode::Automatic;  // Automatic: a window when DISPLAY is set

    std::string plugin;   // empty: the plug-in built with the host
    std::string modeler;  // empty: the libmodeler.so built with the host
    std::string session;  // a session file; "-" is stdin; empty: none
    bool demo = false;    // the built-in demo session
    std::string workdir;  // the work folder: the plug-in runs there, the session's files go there

    int width = 640;
    int height = 480;
    bool sizeGiven = false;                    // without --size a window opens at its own size (WindowOptions)
    int samples = HostSetup::kDefaultSamples;  // anti-aliasing samples per pixel; 1: none
    double step = AnimationClock::kDefaultStep;
    CameraChoice camera;  // the view the run starts from (the window's orbit too); default fit

    OutputSettings outputs;
    std::vector<SliderSetting> settings;  // --set: sliders set before the first frame

    std::vector<WedgeAxis> wedge;  // --wedge, in order: the first two are the sheet's columns and rows
    std::string wedgeSheet;
    int jobs = 0;  // 0: the machine's cores
    std::string wedgeList;
    std::string wedgeSlurm;
    std::string wedgeGather;

    bool close = false;  // window: close once the session is over
    bool watch = false;  // window: reload the plug-in when its file changes
    bool listControls = false;
    bool stats = false;  // --stats: the plug-in's cost per frame and its memory, after the run
    bool printDemo = false;
    bool help = false;
    bool version = false;

    std::set<std::string> given;         // the options on the command line, by their long names
    std::vector<GivenOption> arguments;  // the command line, option by option, for a wedge's variations
};

// Every option, in --help's order.
const OptionRows<HostOptions>& hostOptionRows();

// False with `error` (one line, without the program name) on a bad option.
bool parseCommandLine(int argc, const char* const* argv, HostOptions* options, std::string* error);

// The full --help text.
std::string usageText();

// The first line of the --help text.
std::string usageLine();

// "modeler-host VERSION", the project's version.
std::string versionText();
