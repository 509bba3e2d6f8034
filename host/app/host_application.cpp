#include "host/app/host_application.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "host/app/frame_loop.h"
#include "host/output/output_paths.h"
#include "host/app/stop_signals.h"
#include "host/abi/entry_point_guard.h"
#include "host/core/modeler_host.h"
#include "host/output/png_file.h"
#include "host/session/demo_session.h"
#include "host/session/session_files.h"
#include "host/session/session_parser.h"
#include "host/session/session_runner.h"
#include "host/surface/headless_surface.h"
#include "host/window/window_surface.h"
#include "host/text/counted_noun.h"
#include "host/text/number_text.h"
#include "host/text/quoted_text.h"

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

// Larger than any session written by hand or by a program; /dev/zero or a
// runaway generator stops here instead of filling memory.
constexpr std::size_t kMaxSessionBytes = 16u << 20;

bool readSessionText(const std::string& path, std::string* text, std::string* error)
{
    const std::string name = path == "-" ? "<stdin>" : path;
    const int fd = path == "-" ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = "session " + name + ": cannot read: " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        *error = "session " + name + ": is a folder, not a session file";
        close(fd);
        return false;
    }
    char buffer[65536];
    bool ok = true;
    while (true) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            *error = "session " + name + ": cannot read: " + std::strerror(errno);
            ok = false;
            break;
        }
        if (got == 0) {
            break;
        }
        text->append(buffer, static_cast<std::size_t>(got));
        if (text->size() > kMaxSessionBytes) {
            *error = "session " + name + ": larger than " + std::to_string(kMaxSessionBytes >> 20) +
                     " MiB; no session needs that much";
            ok = false;
            break;
        }
    }
    if (fd != STDIN_FILENO) {
        close(fd);
    }
    return ok;
}

// A plug-in or drawing library named without a slash is the file of that
// name here, as the user sees it, not a name for the loader to search.
std::string exactFile(const std::string& path)
{
    return path.empty() || path.find('/') != std::string::npos ? path : "./" + path;
}

// The biggest contact sheet the host makes: 64 million pixels, 256 MiB.
constexpr long long kMaxSheetPixels = 64LL << 20;
// A sheet's cells are the frames at half size.
constexpr int kSheetShrink = 2;

void listControls(std::FILE* out, const ControlPanel& panel, const std::string& modelName)
{
    std::fprintf(out, "model %s: %d sliders, %d buttons\n", shownQuoted(modelName).c_str(), panel.sliderCount(),
                 panel.buttonCount());
    for (const Control& c : panel.controls()) {
        if (c.kind == ControlKind::Slider) {
            std::fprintf(out, "slider %d %s %s..%s step %s initial %s\n", c.id, shownQuoted(c.label).c_str(),
                         numberText(c.minimum).c_str(), numberText(c.maximum).c_str(), numberText(c.step).c_str(),
                         numberText(c.initial).c_str());
        } else {
            std::fprintf(out, "button %d %s\n", c.id, shownQuoted(c.label).c_str());
        }
    }
    std::fflush(out);
}

// One run of the host, its steps in the order they must happen. A step
// returns false once the run has failed, having said why; status() is then
// the exit status.
class HostRun {
public:
    explicit HostRun(const HostOptions& options);

    bool readSession();
    // Every check that needs no plug-in: outputs, the sheet's size.
    bool checkOutputs();
    bool loadPlugin();
    bool enterWorkFolder();
    bool openSurface();
    bool initialisePlugin();
    bool openOutputs();
    bool drawFrames();
    // Finishes every output, says where each went, and returns the exit status.
    int finish();

    // Headless --list-controls without a session: init and the list, nothing more.
    bool listOnly() const { return listOnly_; }
    int status() const { return status_; }

private:
    bool fail(int status, const std::string& line);
    // Paths the user gave are taken from where the host was started, even
    // after --workdir moves the plug-in elsewhere.
    std::string fromStart(const std::string& path) const;
    void finished(bool ok, const std::string& what);
    std::vector<OutputPath> outputPaths() const;
    std::vector<KeptFile> keptFiles() const;

    const HostOptions& options_;
    const bool headless_;
    const std::string start_;
    // Where the host's own lines go: stdout, unless the trace goes there.
    std::FILE* const report_;
    std::string error_;
    int status_ = kExitOk;
    bool listOnly_ = false;

    std::unique_ptr<Session> session_;
    long long sessionFrames_ = 0;
    std::string pluginPath_;
    std::string modelerPath_;
    std::unique_ptr<ModelerHost> host_;
    PreviousFiles previousFiles_;
    FrameSurface* surface_ = nullptr;
    std::unique_ptr<SessionRunner> runner_;

    std::unique_ptr<GifWriter> gif_;
    std::unique_ptr<ContactSheet> sheet_;
    std::unique_ptr<TraceWriter> trace_;
    std::unique_ptr<ProgressBar> progress_;
    std::unique_ptr<SessionRecorder> recorder_;
    FrameOutputs outputs_;
    long long framesDrawn_ = 0;
    int stoppedBy_ = 0;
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
    : options_(options),
      headless_(headlessMode(options.mode)),
      start_(currentDirectory()),
      report_(options.trace == "-" ? stderr : stdout)
{
    const std::string builtDirectory = executableDirectory() + "/../lib";
    pluginPath_ = options_.plugin.empty() ? builtDirectory + "/libspring.so" : exactFile(options_.plugin);
    if (!options_.modeler.empty()) {
        modelerPath_ = exactFile(options_.modeler);
    } else if (exists(builtDirectory + "/libmodeler.so")) {
        modelerPath_ = builtDirectory + "/libmodeler.so";
    } else {
        modelerPath_ = "libmodeler.so";  // the loader's search path
    }
}

bool HostRun::fail(int status, const std::string& line)
{
    say(line);
    status_ = status;
    return false;
}

std::string HostRun::fromStart(const std::string& path) const
{
    if (path.empty() || path[0] == '/') {
        return path;
    }
    return start_ + "/" + path;
}

// First, so that a bad script stops the host before anything is loaded or
// written. Headless, a run needs something to do: a session, the demo, or
// the list of controls; it never falls back on the demo, which would write
// into the current folder.
bool HostRun::readSession()
{
    if (options_.session.empty() && !options_.demo) {
        if (!headless_) {
            return true;  // a window without a session: the user drives
        }
        if (options_.listControls) {
            listOnly_ = true;
            return true;
        }
        std::fprintf(stderr, "%s\n", usageLine().c_str());
        return fail(kExitBadInput, "nothing to run: give --session FILE, --demo or --list-controls (see --help)");
    }
    std::string text;
    const std::string name = options_.demo ? "<demo>" : options_.session == "-" ? "<stdin>" : options_.session;
    const std::string path = options_.demo ? demoSessionPath(executableDirectory()) : options_.session;
    if (!readSessionText(path, &text, &error_)) {
        return fail(kExitBadInput, error_);
    }
    session_ = std::make_unique<Session>();
    if (!parseSession(text, name, session_.get(), &error_) ||
        !countSessionFrames(*session_, options_.step, &sessionFrames_, &error_)) {
        return fail(kExitBadInput, error_);
    }
    return true;
}

std::vector<OutputPath> HostRun::outputPaths() const
{
    std::vector<OutputPath> paths;
    const auto add = [&](const char* option, const std::string& path, bool folder) {
        if (!path.empty()) {
            paths.push_back({option, path, fromStart(path), folder});
        }
    };
    add("--gif", options_.gif, false);
    add("--sheet", options_.sheet, false);
    add("--screenshot", options_.screenshot, false);
    add("--trace", options_.trace == "-" ? std::string() : options_.trace, false);  // "-": stdout
    add("--frames-dir", options_.framesDir, true);
    add("--record", options_.record, false);
    return paths;
}

// The files a run reads or keeps, which no output may replace.
std::vector<KeptFile> HostRun::keptFiles() const
{
    std::vector<KeptFile> kept;
    if (!options_.session.empty() && options_.session != "-") {
        kept.push_back({"the session", fromStart(options_.session)});
    }
    kept.push_back({"the plug-in", fromStart(pluginPath_)});
    if (modelerPath_.find('/') != std::string::npos) {
        kept.push_back({"the drawing library", fromStart(modelerPath_)});
    }
    // The demo without --workdir runs in a folder of its own, made later.
    if (options_.demo && options_.workdir.empty()) {
        return kept;
    }
    const std::string workFolder = options_.workdir.empty() ? start_ : fromStart(options_.workdir);
    std::vector<std::string> names = {"temp.txt"};  // where our plug-in keeps its waypoints
    if (session_) {
        for (const SessionFile& file : session_->files) {
            names.push_back(file.name);
        }
    }
    for (const std::string& name : names) {
        kept.push_back({"the work folder's " + name, workFolder + "/" + name});
    }
    return kept;
}

bool HostRun::checkOutputs()
{
    const std::vector<OutputPath> outputs = outputPaths();
    if (listOnly_ && (!outputs.empty() || options_.trace == "-")) {
        return fail(kExitBadInput, "--list-controls without a session draws no frame: give a session for " +
                                       (outputs.empty() ? std::string("--trace") : outputs.front().option));
    }
    if (!options_.sheet.empty() && !session_) {
        return fail(kExitBadInput, "--sheet needs a session (--session or --demo)");
    }
    if (!checkOutputPaths(outputs, keptFiles(), &error_)) {
        return fail(kExitBadInput, error_);
    }
    if (!options_.framesDir.empty() && !options_.overwriteFrames) {
        const std::vector<std::string> frames = frameFilesIn(fromStart(options_.framesDir));
        if (!frames.empty()) {
            return fail(kExitBadInput, "--frames-dir " + options_.framesDir + " holds frame files already (" +
                                           frames.front() + ", ...): remove them, pick another folder, or "
                                           "give --overwrite-frames");
        }
    }
    if (!options_.sheet.empty()) {
        const long long cells = std::min<long long>(options_.sheetCount, sessionFrames_);
        const ContactSheet::Size size = ContactSheet::sizeFor(sessionFrames_, options_.sheetCount, options_.sheetColumns,
                                                              options_.width, options_.height, kSheetShrink);
        const long long pixels = size.width * size.height;
        if (pixels > kMaxSheetPixels) {
            return fail(kExitBadInput, "--sheet: " + countedNoun(cells, "frame") + " of " +
                                           std::to_string(options_.width / kSheetShrink) + "x" +
                                           std::to_string(options_.height / kSheetShrink) + " make a sheet of " +
                                           std::to_string(pixels / 1000000) + " million pixels; at most " +
                                           std::to_string(kMaxSheetPixels / 1000000) +
                                           " million: fewer frames (--sheet-count) or a smaller --size");
        }
    }
    return true;
}

bool HostRun::loadPlugin()
{
    HostSetup setup;
    setup.pluginPath = pluginPath_;
    setup.modelerPath = modelerPath_;
    setup.step = options_.step;
    setup.samples = options_.samples;
    setup.camera = options_.camera;
    host_ = ModelerHost::load(setup, [](const std::string& line) { say("warning: " + line); }, &error_);
    return host_ != nullptr || fail(kExitBadInput, error_);
}

// The session's files go into the work folder before the plug-in's init
// reads them. The demo without --workdir gets a new folder of its own, so
// no run writes into the current folder unasked.
bool HostRun::enterWorkFolder()
{
    if (!options_.workdir.empty()) {
        if (chdir(options_.workdir.c_str()) != 0) {
            return fail(kExitBadInput, "--workdir " + options_.workdir + ": " + std::strerror(errno));
        }
    } else if (options_.demo) {
        const char* tmp = std::getenv("TMPDIR");
        std::string folder = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/modeler-host-demo-XXXXXX";
        if (mkdtemp(folder.data()) == nullptr || chdir(folder.c_str()) != 0) {
            return fail(kExitRuntimeFailure, "cannot make a work folder for the demo (" + folder +
                                                 "): " + std::strerror(errno) + "; give one with --workdir DIR");
        }
        std::fprintf(report_, "work folder %s\n", folder.c_str());
        std::fflush(report_);
    }
    return !session_ || writeSessionFiles(*session_, currentDirectory(), &previousFiles_, &error_) ||
           fail(kExitRuntimeFailure, error_);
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

// init with the context current; then the session's controls can be
// resolved. A session the panel rejects has written its files already (init
// needed them): they are put back as they were, so a rejected session
// changes no file.
bool HostRun::initialisePlugin()
{
    surface_->beginFrame();
    if (!host_->initialise()) {
        say("warning: the plug-in's init returned false");
    }
    if (options_.listControls) {
        listControls(report_, host_->panel(), host_->modelName());
    }
    if (!session_) {
        return true;
    }
    runner_ = std::make_unique<SessionRunner>(*session_, host_->panel(), host_->clock(), surface_->buttons(),
                                             host_->camera());
    if (runner_->valid()) {
        return true;
    }
    std::string restoreError;
    if (!previousFiles_.restore(&restoreError)) {
        say(restoreError);
    }
    return fail(kExitBadInput, runner_->error() + (options_.demo ? "; the built-in demo is made for the spring "
                                                                  "plug-in: give this one a session with --session FILE"
                                                                : ""));
}

// Each output is opened before the first frame; its path was checked before
// anything ran.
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
                                                surface_->width(), surface_->height(), kSheetShrink);
        outputs_.sheet = sheet_.get();
    }
    if (!options_.framesDir.empty()) {
        outputs_.framesDir = fromStart(options_.framesDir);
        if (mkdir(outputs_.framesDir.c_str(), 0777) != 0 && errno != EEXIST) {
            return fail(kExitRuntimeFailure, "--frames-dir " + options_.framesDir + ": " + std::strerror(errno));
        }
        for (const std::string& name : options_.overwriteFrames ? frameFilesIn(outputs_.framesDir)
                                                                : std::vector<std::string>()) {
            if (unlink((outputs_.framesDir + "/" + name).c_str()) != 0) {
                return fail(kExitRuntimeFailure, "--frames-dir " + options_.framesDir + ": cannot remove " + name +
                                                     ": " + std::strerror(errno));
            }
        }
    }
    if (!options_.trace.empty()) {
        trace_ = TraceWriter::open(options_.trace == "-" ? options_.trace : fromStart(options_.trace), &error_);
        if (!trace_) {
            return fail(kExitRuntimeFailure, error_);
        }
        outputs_.trace = trace_.get();
    }
    if (!options_.record.empty()) {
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
    catchStopSignals();
    const LoopResult result = runFrameLoop(*host_, *surface_, runner_.get(), outputs_);
    framesDrawn_ = result.frames;
    stoppedBy_ = result.stoppedBy;
    return result.ok || fail(kExitRuntimeFailure, result.error);
}

void HostRun::finished(bool ok, const std::string& what)
{
    if (ok) {
        std::fprintf(report_, "wrote %s\n", what.c_str());
    } else {
        say(error_);
        status_ = kExitRuntimeFailure;
    }
}

int HostRun::finish()
{
    const auto count = [](long long n) { return " (" + countedNoun(n, "frame") + ")"; };
    const std::string frames = count(framesDrawn_);
    if (gif_) {
        const int kept = gif_->framesWritten();
        finished(gif_->close(&error_), options_.gif + count(kept));
    }
    if (sheet_) {
        finished(writePng(fromStart(options_.sheet), sheet_->sheet(), &error_),
                 options_.sheet + count(static_cast<long long>(sheet_->frames().size())));
    }
    if (!options_.framesDir.empty()) {
        finished(true, options_.framesDir + "/frame-*.png" + frames);
    }
    if (trace_) {
        finished(trace_->close(&error_), (options_.trace == "-" ? std::string("the trace to stdout") : options_.trace) +
                                             frames);
    }
    if (recorder_) {
        finished(recorder_->close(&error_), options_.record + frames);
    }
    if (!options_.screenshot.empty()) {
        const Image shot = surface_->screenshot();
        error_ = "no frame was drawn; no screenshot written";
        finished(shot.width != 0 && writePng(fromStart(options_.screenshot), shot, &error_), options_.screenshot);
    }
    std::fflush(report_);
    if (host_->reservedCalls() > 0) {
        say("the plug-in broke the boundary: " + countedNoun(host_->reservedCalls(), "call") +
            " of reserved callbacks");
        return kExitBoundaryBroken;
    }
    if (stoppedBy_ != 0) {
        say(std::string("stopped by ") + stopSignalName(stoppedBy_) + " after " + countedNoun(framesDrawn_, "frame") +
            "; the outputs hold every frame drawn");
        return 128 + stoppedBy_;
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
    if (options.version) {
        std::printf("%s\n", versionText().c_str());
        return kExitOk;
    }
    if (options.printDemo) {
        std::string text;
        std::string error;
        if (!readSessionText(demoSessionPath(executableDirectory()), &text, &error)) {
            say(error);
            return kExitBadInput;
        }
        std::fputs(text.c_str(), stdout);
        return kExitOk;
    }
    reportPluginCrashes();
    HostRun run(options);
    const bool ready = run.readSession() && run.checkOutputs() && run.loadPlugin() && run.enterWorkFolder() &&
                       run.openSurface() && run.initialisePlugin();
    if (!ready) {
        return run.status();
    }
    return run.listOnly() || (run.openOutputs() && run.drawFrames()) ? run.finish() : run.status();
}
