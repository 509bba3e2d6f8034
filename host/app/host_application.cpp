#include "host/app/host_application.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>

#include "host/app/frame_loop.h"
#include "host/core/modeler_host.h"
#include "host/output/png_file.h"
#include "host/session/demo_session.h"
#include "host/session/session_parser.h"
#include "host/session/session_runner.h"
#include "host/surface/headless_surface.h"
#include "host/window/window_surface.h"

namespace {

// The surface of the run, reachable to the end (see runHost).
// volatile: a pointer only ever stored would be optimised away, and the
// surface would then look lost to a leak checker.
FrameSurface* volatile surfaceKeptUntilExit = nullptr;

void say(const std::string& line) { std::fprintf(stderr, "modeler-host: %s\n", line.c_str()); }

int failWith(int status, const std::string& line)
{
    say(line);
    return status;
}

std::string executableDirectory()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return ".";
    }
    path[length] = '\0';
    std::string text(path);
    const std::size_t slash = text.rfind('/');
    return slash == std::string::npos ? "." : text.substr(0, slash);
}

bool exists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

std::string currentDirectory()
{
    char path[PATH_MAX];
    return getcwd(path, sizeof path) != nullptr ? std::string(path) : std::string(".");
}

// Paths the user gave are taken from where the host was started, even after
// --workdir moves the plug-in elsewhere.
std::string fromStart(const std::string& start, const std::string& path)
{
    if (path.empty() || path[0] == '/' || path == "-") {
        return path;
    }
    return start + "/" + path;
}

bool readSessionText(const std::string& path, std::string* text, std::string* error)
{
    if (path == "-") {
        text->assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return true;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "session " + path + ": cannot read: " + std::strerror(errno);
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    *text = content.str();
    return true;
}

void listControls(const ControlPanel& panel, const std::string& modelName)
{
    std::printf("model \"%s\": %d sliders, %d buttons\n", modelName.c_str(), panel.sliderCount(),
                panel.buttonCount());
    for (const Control& c : panel.controls()) {
        if (c.kind == ControlKind::Slider) {
            std::printf("slider %d \"%s\" %g..%g step %g initial %g\n", c.id, c.label.c_str(), c.minimum,
                        c.maximum, c.step, c.initial);
        } else {
            std::printf("button %d \"%s\"\n", c.id, c.label.c_str());
        }
    }
    std::fflush(stdout);
}

}  // namespace

int runHost(const HostOptions& options)
{
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return kExitOk;
    }
    if (options.printDemo) {
        std::fputs(demoSessionText(), stdout);
        return kExitOk;
    }

    HostOptions::Mode mode = options.mode;
    if (mode == HostOptions::Mode::Automatic) {
        const char* display = std::getenv("DISPLAY");
        mode = display != nullptr && *display != '\0' ? HostOptions::Mode::Window : HostOptions::Mode::Headless;
    }
    const bool headless = mode == HostOptions::Mode::Headless;
    const std::string start = currentDirectory();

    // The session first: a bad script should stop the host before anything
    // is loaded or written.
    std::unique_ptr<Session> session;
    std::string error;
    if (!options.session.empty() || options.demo || headless) {
        std::string text;
        std::string name;
        if (!options.session.empty()) {
            name = options.session == "-" ? "<stdin>" : options.session;
            if (!readSessionText(options.session, &text, &error)) {
                return failWith(kExitBadInput, error);
            }
        } else {
            name = "<demo>";
            text = demoSessionText();
        }
        session = std::make_unique<Session>();
        if (!parseSession(text, name, session.get(), &error)) {
            return failWith(kExitBadInput, error);
        }
    }
    if (!options.sheet.empty() && !session) {
        return failWith(kExitBadInput, "--sheet needs a session (--session or --demo)");
    }

    const std::string builtDirectory = executableDirectory() + "/../lib";
    HostSetup setup;
    setup.pluginPath = options.plugin.empty() ? builtDirectory + "/libspring.so" : options.plugin;
    if (!options.modeler.empty()) {
        setup.modelerPath = options.modeler;
    } else if (exists(builtDirectory + "/libmodeler.so")) {
        setup.modelerPath = builtDirectory + "/libmodeler.so";
    } else {
        setup.modelerPath = "libmodeler.so";
    }
    setup.step = options.step;
    setup.samples = options.samples;
    std::unique_ptr<ModelerHost> host =
        ModelerHost::load(setup, [](const std::string& line) { say("warning: " + line); }, &error);
    if (!host) {
        return failWith(kExitBadInput, error);
    }

    if (!options.workdir.empty() && chdir(options.workdir.c_str()) != 0) {
        return failWith(kExitBadInput, "--workdir " + options.workdir + ": " + std::strerror(errno));
    }
    if (session && !writeSessionTempFile(*session, ".", &error)) {
        return failWith(kExitRuntimeFailure, error);
    }

    std::unique_ptr<FrameSurface> made;
    if (headless) {
        made = HeadlessSurface::create(options.width, options.height, setup.samples, host->panel(), &error);
    } else {
        WindowOptions window;
        window.width = options.sizeGiven ? options.width : 1280;
        window.height = options.sizeGiven ? options.height : 720;
        window.samples = setup.samples;
        window.closeAfterSession = options.close;
        window.keepScreenshot = !options.screenshot.empty();
        window.listWidgets = options.listControls;
        made = WindowSurface::create(*host, window, &error);
    }
    if (!made) {
        return failWith(kExitRuntimeFailure, error);
    }
    // Kept until the process exits, never torn down: closing the GL context
    // makes Mesa unload its driver, and the plug-in (loaded for good) may
    // still hold GL state (leak checkers would then report the driver's own
    // allocations as lost); the system reclaims it all at exit.
    surfaceKeptUntilExit = made.release();
    FrameSurface* const surface = surfaceKeptUntilExit;
    surface->beginFrame();  // the context current for init
    if (!host->initialise()) {
        say("warning: the plug-in's init returned false");
    }
    if (options.listControls) {
        listControls(host->panel(), host->modelName());
    }

    std::unique_ptr<SessionRunner> runner;
    if (session) {
        runner = std::make_unique<SessionRunner>(*session, host->panel(), host->clock(), surface->buttons());
        if (!runner->valid()) {
            const bool implicitDemo = options.session.empty() && !options.demo;
            return failWith(kExitBadInput, runner->error() +
                                               (implicitDemo ? "; the built-in demo is made for the spring plug-in: "
                                                               "give this one a session with --session FILE"
                                                             : ""));
        }
    }

    // Outputs, each opened before the first frame so a bad path fails fast.
    std::unique_ptr<GifWriter> gif;
    std::unique_ptr<ContactSheet> sheet;
    std::unique_ptr<TraceWriter> trace;
    FrameOutputs outputs;
    if (!options.gif.empty()) {
        gif = GifWriter::open(fromStart(start, options.gif), surface->width(), surface->height(), &error);
        if (!gif) {
            return failWith(kExitRuntimeFailure, error);
        }
        outputs.gif = gif.get();
        outputs.gifEvery = options.gifEvery;
    }
    if (!options.sheet.empty()) {
        sheet = std::make_unique<ContactSheet>(runner->totalFrames(), options.sheetCount, options.sheetColumns,
                                               surface->width(), surface->height(), 2);
        outputs.sheet = sheet.get();
    }
    if (!options.framesDir.empty()) {
        outputs.framesDir = fromStart(start, options.framesDir);
        if (mkdir(outputs.framesDir.c_str(), 0777) != 0 && errno != EEXIST) {
            return failWith(kExitRuntimeFailure,
                            "--frames-dir " + options.framesDir + ": " + std::strerror(errno));
        }
    }
    if (!options.trace.empty()) {
        trace = TraceWriter::open(fromStart(start, options.trace), &error);
        if (!trace) {
            return failWith(kExitRuntimeFailure, error);
        }
        outputs.trace = trace.get();
    }
    std::unique_ptr<ProgressBar> progress;
    if (headless && runner && options.progress && ProgressBar::stderrIsTerminal()) {
        progress = std::make_unique<ProgressBar>(runner->totalFrames(), true);
        outputs.progress = progress.get();
    }

    const LoopResult result = runFrameLoop(*host, *surface, runner.get(), outputs);
    if (!result.ok) {
        return failWith(kExitRuntimeFailure, result.error);
    }

    // Finish every output, and say where each went.
    int status = kExitOk;
    auto finished = [&status](bool ok, const std::string& what, const std::string& failure) {
        if (ok) {
            std::printf("wrote %s\n", what.c_str());
        } else {
            say(failure);
            status = kExitRuntimeFailure;
        }
    };
    if (gif) {
        const int frames = gif->framesWritten();
        finished(gif->close(&error), options.gif + " (" + std::to_string(frames) + " frames)", error);
    }
    if (sheet) {
        finished(writePng(fromStart(start, options.sheet), sheet->sheet(), &error),
                 options.sheet + " (" + std::to_string(sheet->frames().size()) + " frames)", error);
    }
    if (!options.framesDir.empty()) {
        std::printf("wrote %s/frame-*.png (%lld frames)\n", options.framesDir.c_str(), result.frames);
    }
    if (trace) {
        finished(trace->close(&error), options.trace + " (" + std::to_string(result.frames) + " frames)", error);
    }
    if (!options.screenshot.empty()) {
        const Image shot = surface->screenshot();
        if (shot.width == 0) {
            say("no frame was drawn; no screenshot written");
            status = kExitRuntimeFailure;
        } else {
            finished(writePng(fromStart(start, options.screenshot), shot, &error), options.screenshot, error);
        }
    }
    std::fflush(stdout);
    if (host->reservedCalls() > 0) {
        say("the plug-in broke the boundary: " + std::to_string(host->reservedCalls()) +
            " call(s) of reserved callbacks");
        return kExitBoundaryBroken;
    }
    return status;
}
