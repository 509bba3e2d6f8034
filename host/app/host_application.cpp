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
#include "host/session/session_files.h"
#include "host/session/session_parser.h"
#include "host/session/session_runner.h"
#include "host/surface/headless_surface.h"
#include "host/window/window_surface.h"

namespace {

// The surface of the run, reachable to the end (see HostRun::openSurface).
// volatile: a pointer only ever stored would be optimised away, and the
// surface would then look lost to a leak checker.
FrameSurface* volatile surfaceKeptUntilExit = nullptr;

void say(const std::string& line) { std::fprintf(stderr, "modeler-host: %s\n", line.c_str()); }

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

// One run of the host, its steps in the order they must happen. A step
// returns false once the run has failed, having said why; status() is then
// the exit status.
class HostRun {
public:
    explicit HostRun(const HostOptions& options);

    bool readSession();
    bool loadPlugin();
    bool enterWorkFolder();
    bool openSurface();
    bool initialisePlugin();
    bool openOutputs();
    bool drawFrames();
    // Finishes every output, says where each went, and returns the exit status.
    int finish();

    int status() const { return status_; }

private:
    bool fail(int status, const std::string& line);
    // Paths the user gave are taken from where the host was started, even
    // after --workdir moves the plug-in elsewhere.
    std::string fromStart(const std::string& path) const;
    void finished(bool ok, const std::string& what);

    const HostOptions& options_;
    const bool headless_;
    const std::string start_;
    std::string error_;
    int status_ = kExitOk;

    std::unique_ptr<Session> session_;
    std::unique_ptr<ModelerHost> host_;
    FrameSurface* surface_ = nullptr;
    std::unique_ptr<SessionRunner> runner_;

    std::unique_ptr<GifWriter> gif_;
    std::unique_ptr<ContactSheet> sheet_;
    std::unique_ptr<TraceWriter> trace_;
    std::unique_ptr<ProgressBar> progress_;
    std::unique_ptr<SessionRecorder> recorder_;
    FrameOutputs outputs_;
    long long framesDrawn_ = 0;
};

bool headlessMode(HostOptions::Mode mode)
{
    if (mode == HostOptions::Mode::Automatic) {
        const char* display = std::getenv("DISPLAY");
        return display == nullptr || *display == '\0';
    }
    return mode == HostOptions::Mode::Headless;
}

HostRun::HostRun(const HostOptions& options)
    : options_(options), headless_(headlessMode(options.mode)), start_(currentDirectory())
{
}

bool HostRun::fail(int status, const std::string& line)
{
    say(line);
    status_ = status;
    return false;
}

std::string HostRun::fromStart(const std::string& path) const
{
    if (path.empty() || path[0] == '/' || path == "-") {
        return path;
    }
    return start_ + "/" + path;
}

// First, so that a bad script stops the host before anything is loaded or written.
bool HostRun::readSession()
{
    if (options_.session.empty() && !options_.demo && !headless_) {
        return true;  // a window without a session: the user drives
    }
    std::string text = demoSessionText();
    std::string name = "<demo>";
    if (!options_.session.empty()) {
        name = options_.session == "-" ? "<stdin>" : options_.session;
        if (!readSessionText(options_.session, &text, &error_)) {
            return fail(kExitBadInput, error_);
        }
    }
    session_ = std::make_unique<Session>();
    if (!parseSession(text, name, session_.get(), &error_)) {
        return fail(kExitBadInput, error_);
    }
    return true;
}

bool HostRun::loadPlugin()
{
    if (!options_.sheet.empty() && !session_) {
        return fail(kExitBadInput, "--sheet needs a session (--session or --demo)");
    }
    const std::string builtDirectory = executableDirectory() + "/../lib";
    HostSetup setup;
    setup.pluginPath = options_.plugin.empty() ? builtDirectory + "/libspring.so" : options_.plugin;
    if (!options_.modeler.empty()) {
        setup.modelerPath = options_.modeler;
    } else if (exists(builtDirectory + "/libmodeler.so")) {
        setup.modelerPath = builtDirectory + "/libmodeler.so";
    } else {
        setup.modelerPath = "libmodeler.so";
    }
    setup.step = options_.step;
    setup.samples = options_.samples;
    setup.camera = options_.camera;
    host_ = ModelerHost::load(setup, [](const std::string& line) { say("warning: " + line); }, &error_);
    return host_ != nullptr || fail(kExitBadInput, error_);
}

// The session's files go into the work folder before the plug-in's init reads them.
bool HostRun::enterWorkFolder()
{
    if (!options_.workdir.empty() && chdir(options_.workdir.c_str()) != 0) {
        return fail(kExitBadInput, "--workdir " + options_.workdir + ": " + std::strerror(errno));
    }
    return !session_ || writeSessionFiles(*session_, ".", &error_) || fail(kExitRuntimeFailure, error_);
}

bool HostRun::openSurface()
{
    std::unique_ptr<FrameSurface> made;
    if (headless_) {
        made = HeadlessSurface::create(options_.width, options_.height, options_.samples, host_->panel(), &error_);
    } else {
        WindowOptions window;
        window.width = options_.sizeGiven ? options_.width : 1280;
        window.height = options_.sizeGiven ? options_.height : 720;
        window.samples = options_.samples;
        window.closeAfterSession = options_.close;
        window.keepScreenshot = !options_.screenshot.empty();
        window.listWidgets = options_.listControls;
        made = WindowSurface::create(*host_, window, &error_);
    }
    if (!made) {
        return fail(kExitRuntimeFailure, error_);
    }
    // Kept until the process exits, never torn down: closing the GL context
    // makes Mesa unload its driver, and the plug-in (loaded for good) may
    // still hold GL state (leak checkers would then report the driver's own
    // allocations as lost); the system reclaims it all at exit.
    surfaceKeptUntilExit = made.release();
    surface_ = surfaceKeptUntilExit;
    return true;
}

// init with the context current; then the session's controls can be resolved.
bool HostRun::initialisePlugin()
{
    surface_->beginFrame();
    if (!host_->initialise()) {
        say("warning: the plug-in's init returned false");
    }
    if (options_.listControls) {
        listControls(host_->panel(), host_->modelName());
    }
    if (!session_) {
        return true;
    }
    runner_ = std::make_unique<SessionRunner>(*session_, host_->panel(), host_->clock(), surface_->buttons(),
                                             host_->camera());
    if (runner_->valid()) {
        return true;
    }
    const bool implicitDemo = options_.session.empty() && !options_.demo;
    return fail(kExitBadInput, runner_->error() + (implicitDemo ? "; the built-in demo is made for the spring "
                                                                  "plug-in: give this one a session with --session FILE"
                                                                : ""));
}

// Each output is opened before the first frame, so a bad path fails fast.
bool HostRun::openOutputs()
{
    if (!options_.gif.empty()) {
        gif_ = GifWriter::open(fromStart(options_.gif), surface_->width(), surface_->height(), &error_);
        if (!gif_) {
            return fail(kExitRuntimeFailure, error_);
        }
        outputs_.gif = gif_.get();
        outputs_.gifEvery = options_.gifEvery;
    }
    if (!options_.sheet.empty()) {
        sheet_ = std::make_unique<ContactSheet>(runner_->totalFrames(), options_.sheetCount, options_.sheetColumns,
                                                surface_->width(), surface_->height(), 2);
        outputs_.sheet = sheet_.get();
    }
    if (!options_.framesDir.empty()) {
        outputs_.framesDir = fromStart(options_.framesDir);
        if (mkdir(outputs_.framesDir.c_str(), 0777) != 0 && errno != EEXIST) {
            return fail(kExitRuntimeFailure, "--frames-dir " + options_.framesDir + ": " + std::strerror(errno));
        }
    }
    if (!options_.trace.empty()) {
        trace_ = TraceWriter::open(fromStart(options_.trace), &error_);
        if (!trace_) {
            return fail(kExitRuntimeFailure, error_);
        }
        outputs_.trace = trace_.get();
    }
    if (!options_.record.empty()) {
        // Recording over the session being run would lose the script it came from.
        struct stat recordFile {}, sessionFile {};
        if (!options_.session.empty() && stat(fromStart(options_.record).c_str(), &recordFile) == 0 &&
            stat(fromStart(options_.session).c_str(), &sessionFile) == 0 && recordFile.st_dev == sessionFile.st_dev &&
            recordFile.st_ino == sessionFile.st_ino) {
            return fail(kExitBadInput, "--record " + options_.record + " is the session being run; record into "
                                                                      "another file");
        }
        recorder_ = SessionRecorder::open(fromStart(options_.record), host_->panel(), host_->clock(),
                                          host_->camera(), session_.get(), &error_);
        if (!recorder_) {
            return fail(kExitRuntimeFailure, error_);
        }
        outputs_.recorder = recorder_.get();
    }
    if (headless_ && runner_ && options_.progress && ProgressBar::stderrIsTerminal()) {
        progress_ = std::make_unique<ProgressBar>(runner_->totalFrames());
        outputs_.progress = progress_.get();
    }
    return true;
}

bool HostRun::drawFrames()
{
    const LoopResult result = runFrameLoop(*host_, *surface_, runner_.get(), outputs_);
    framesDrawn_ = result.frames;
    return result.ok || fail(kExitRuntimeFailure, result.error);
}

void HostRun::finished(bool ok, const std::string& what)
{
    if (ok) {
        std::printf("wrote %s\n", what.c_str());
    } else {
        say(error_);
        status_ = kExitRuntimeFailure;
    }
}

int HostRun::finish()
{
    const std::string frames = " (" + std::to_string(framesDrawn_) + " frames)";
    if (gif_) {
        const int kept = gif_->framesWritten();
        finished(gif_->close(&error_), options_.gif + " (" + std::to_string(kept) + " frames)");
    }
    if (sheet_) {
        finished(writePng(fromStart(options_.sheet), sheet_->sheet(), &error_),
                 options_.sheet + " (" + std::to_string(sheet_->frames().size()) + " frames)");
    }
    if (!options_.framesDir.empty()) {
        finished(true, options_.framesDir + "/frame-*.png" + frames);
    }
    if (trace_) {
        finished(trace_->close(&error_), options_.trace + frames);
    }
    if (recorder_) {
        finished(recorder_->close(&error_), options_.record + frames);
    }
    if (!options_.screenshot.empty()) {
        const Image shot = surface_->screenshot();
        error_ = "no frame was drawn; no screenshot written";
        finished(shot.width != 0 && writePng(fromStart(options_.screenshot), shot, &error_), options_.screenshot);
    }
    std::fflush(stdout);
    if (host_->reservedCalls() > 0) {
        say("the plug-in broke the boundary: " + std::to_string(host_->reservedCalls()) +
            " call(s) of reserved callbacks");
        return kExitBoundaryBroken;
    }
    return status_;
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
    HostRun run(options);
    const bool ran = run.readSession() && run.loadPlugin() && run.enterWorkFolder() && run.openSurface() &&
                     run.initialisePlugin() && run.openOutputs() && run.drawFrames();
    return ran ? run.finish() : run.status();
}
