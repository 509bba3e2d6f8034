#include "host/app/command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool parseInt(const std::string& text, int low, int high, int* out)
{
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || errno != 0 || *end != '\0' || value < low || value > high) {
        return false;
    }
    *out = static_cast<int>(value);
    return true;
}

bool parseSize(const std::string& text, int* width, int* height)
{
    const std::size_t x = text.find('x');
    return x != std::string::npos && parseInt(text.substr(0, x), 16, 8192, width) &&
           parseInt(text.substr(x + 1), 16, 8192, height);
}

}  // namespace

bool parseCommandLine(int argc, const char* const* argv, HostOptions* options, std::string* error)
{
    HostOptions& o = *options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every option with a value takes it as the next argument or after '='.
        std::string name = arg;
        std::string value;
        bool hasInlineValue = false;
        const std::size_t equals = arg.find('=');
        if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            hasInlineValue = true;
        }
        auto takeValue = [&](std::string* out) {
            if (hasInlineValue) {
                *out = value;
                return true;
            }
            if (i + 1 >= argc) {
                *error = "option " + name + " needs a value";
                return false;
            }
            *out = argv[++i];
            return true;
        };
        auto flag = [&](bool* out) {
            if (hasInlineValue) {
                *error = "option " + name + " takes no value";
                return false;
            }
            *out = true;
            return true;
        };
        std::string text;
        bool ok = true;
        if (name == "-h" || name == "--help") {
            ok = flag(&o.help);
        } else if (name == "--headless") {
            bool set = false;
            ok = flag(&set);
            o.mode = HostOptions::Mode::Headless;
        } else if (name == "--window") {
            bool set = false;
            ok = flag(&set);
            o.mode = HostOptions::Mode::Window;
        } else if (name == "--session") {
            ok = takeValue(&o.session);
        } else if (name == "--demo") {
            ok = flag(&o.demo);
        } else if (name == "--print-demo") {
            ok = flag(&o.printDemo);
        } else if (name == "--modeler") {
            ok = takeValue(&o.modeler);
        } else if (name == "--workdir") {
            ok = takeValue(&o.workdir);
        } else if (name == "--size") {
            ok = takeValue(&text);
            if (ok && !parseSize(text, &o.width, &o.height)) {
                *error = "--size wants WIDTHxHEIGHT, each 16 to 8192, as in 640x480; got '" + text + "'";
                return false;
            }
            o.sizeGiven = true;
        } else if (name == "--samples") {
            ok = takeValue(&text);
            if (ok && !parseInt(text, 1, 64, &o.samples)) {
                *error = "--samples wants a whole number from 1 to 64; got '" + text + "'";
                return false;
            }
        } else if (name == "--step") {
            ok = takeValue(&text);
            char* end = nullptr;
            errno = 0;
            const double step = ok ? std::strtod(text.c_str(), &end) : 0.0;
            if (ok && (text.empty() || errno != 0 || *end != '\0' || !std::isfinite(step) || step <= 0 ||
                       step > 10)) {
                *error = "--step wants seconds per frame, above 0 and at most 10; got '" + text + "'";
                return false;
            }
            o.step = step;
        } else if (name == "--gif") {
            ok = takeValue(&o.gif);
        } else if (name == "--gif-every") {
            ok = takeValue(&text);
            if (ok && !parseInt(text, 1, 1000, &o.gifEvery)) {
                *error = "--gif-every wants a whole number from 1 to 1000; got '" + text + "'";
                return false;
            }
        } else if (name == "--sheet") {
            ok = takeValue(&o.sheet);
        } else if (name == "--sheet-count") {
            ok = takeValue(&text);
            if (ok && !parseInt(text, 1, 400, &o.sheetCount)) {
                *error = "--sheet-count wants a whole number from 1 to 400; got '" + text + "'";
                return false;
            }
        } else if (name == "--sheet-columns") {
            ok = takeValue(&text);
            if (ok && !parseInt(text, 1, 40, &o.sheetColumns)) {
                *error = "--sheet-columns wants a whole number from 1 to 40; got '" + text + "'";
                return false;
            }
        } else if (name == "--frames-dir") {
            ok = takeValue(&o.framesDir);
        } else if (name == "--trace") {
            ok = takeValue(&o.trace);
        } else if (name == "--screenshot") {
            ok = takeValue(&o.screenshot);
        } else if (name == "--no-progress") {
            bool set = false;
            ok = flag(&set);
            o.progress = false;
        } else if (name == "--close") {
            ok = flag(&o.close);
        } else if (name == "--list-controls") {
            ok = flag(&o.listControls);
        } else if (arg.size() > 1 && arg[0] == '-') {
            *error = "unknown option '" + arg + "' (see --help)";
            return false;
        } else {
            if (!o.plugin.empty()) {
                *error = "one plug-in at a time: '" + o.plugin + "' and '" + arg + "'";
                return false;
            }
            o.plugin = arg;
        }
        if (!ok) {
            return false;
        }
    }
    if (o.demo && !o.session.empty()) {
        *error = "--demo and --session both name a session; give one";
        return false;
    }
    return true;
}

std::string usageText()
{
    return R"usage(Usage: modeler-host [options] [PLUGIN.so]

A stand-in modeler host. It loads a model plug-in (any shared library with the
entry points patchControl, getExportModelName, assignID, init and
redraw_driver), loads the drawing library libmodeler.so for it, builds a
control panel from the sliders and buttons the plug-in registers, and calls
redraw_driver once per frame with an animation clock that advances by a fixed
step per frame, so every run is reproducible.

PLUGIN.so defaults to the libspring.so built with this host.

Modes:
  --headless            draw offscreen (EGL, Mesa's software renderer); needs
                        no display; the default when DISPLAY is not set
  --window              open a window with the control panel; the default
                        when DISPLAY is set

Session:
  --session FILE        run the session in FILE ('-' reads stdin)
  --demo                run the built-in demo session; headless runs it when
                        no session is given
  --print-demo          print the demo session and exit
  --workdir DIR         run the plug-in in DIR, where it keeps "temp.txt";
                        output paths stay relative to the starting directory

Pictures and trace (headless or window; the view only, without the panel):
  --size WxH            the picture's size (default 640x480); in a window,
                        the window's (default 1280x720: view and panel)
  --samples N           anti-aliasing samples per pixel (default 4; 1: off)
  --gif FILE            animated GIF of the frames
  --gif-every N         keep every Nth frame in the GIF (default 2)
  --sheet FILE          contact-sheet PNG of evenly spaced session frames
  --sheet-count N       frames on the sheet (default 12)
  --sheet-columns N     frames per row of the sheet (default 4)
  --frames-dir DIR      one PNG per frame: DIR/frame-00000.png, ...
  --trace FILE          CSV, one line per frame:
                          frame,time,mode,eyes,left_x,left_y,left_z,
                          right_x,right_y,right_z,pupils
                        mode is playing or editing; eyes counts the eye
                        whites drawn (cylinder 0.05, 0.2, 0.2) and the
                        positions are the first two in scene coordinates;
                        pupils is none, normal, wide, stunned or mixed
  --screenshot FILE     PNG of the last frame (window: the whole window)
  --no-progress         no progress bar (it only shows on a terminal)

Clock:
  --step SECONDS        animation time per frame (default 1/60)

Window:
  --close               close the window once the session is over
                        Keys: Space plays or pauses, R rewinds.
                        Mouse: drag the view to orbit, wheel to zoom.

Other:
  --modeler FILE        the drawing library (default: the one built with
                        this host, else libmodeler.so on the library path)
  --list-controls       print the control panel after init; in a window,
                        also each widget once it is on screen
  -h, --help            this text

Session language: one command per line; # starts a comment.
  temp empty            make "temp.txt" (in the working directory) empty
  temp X Y Z            add the waypoint record "X Y Z" to "temp.txt"
                        (temp lines come first; they are written before the
                        plug-in's init opens the file)
  set CONTROL VALUE     move a slider; VALUE must lie within its range
  press CONTROL         hold a button down
  release CONTROL       let it go
  click CONTROL         press, one frame, release, one frame
  edit N                stop the clock and draw N frames
  play                  start the clock
  play N | play Ts      start the clock and draw N frames, or T seconds'
                        worth of frames (e.g. play 2.5s)
  pause                 stop the clock: time stands still
  rewind                time back to 0; the clock keeps playing or pausing
CONTROL is a label as registered, quoted when it holds blanks or quotes
("read file", "start(X)" or start(X)), or a control id (a plain integer).
A bad line stops the host with FILE:LINE: message and exit status 2.
In a window, presses go to the panel's buttons as a mouse press does.

Exit status: 0 done; 1 could not render or write; 2 bad input (options,
session, plug-in or drawing library not loadable, entry point missing);
3 the plug-in called a callback it must never call (arguments 1, 4, 6, 9, 10
of patchControl).
)usage";
}
