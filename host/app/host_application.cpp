#include "host/app/host_application.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "host/abi/entry_point_guard.h"
#include "host/abi/left_behind.h"
#include "host/abi/plugin_exit.h"
#include "host/app/executable_path.h"
#include "host/app/forked_children.h"
#include "host/app/frame_loop.h"
#include "host/app/host_message.h"
#include "host/app/option_warnings.h"
#include "host/app/plugin_reload.h"
#include "host/app/plugin_stats.h"
#include "host/app/standard_streams.h"
#include "host/app/stop_signals.h"
#include "host/app/trace_standard_output.h"
#include "host/app/wedge_run.h"
#include "host/controls/apply_action.h"
#include "host/core/modeler_host.h"
#include "host/file/path_from_start.h"
#include "host/output/control_list.h"
#include "host/output/output_paths.h"
#include "host/output/run_outputs.h"
#include "host/session/demo_session.h"
#include "host/session/session_parser.h"
#include "host/session/session_reading.h"
#include "host/session/session_runner.h"
#include "host/session/session_steps.h"
#include "host/session/work_folder.h"
#include "host/surface/headless_surface.h"
#include "host/text/counted_noun.h"
#include "host/text/listed_text.h"
#include "host/wedge/slider_setting.h"
#include "host/window/window_surface.h"

namespace {

// The surface of the run, reachable to the end (see HostRun::openSurface).
// volatile: a pointer only ever stored would be optimised away, and the
// surface would then look lost to a leak checker.
FrameSurface* volatile surfaceKeptUntilExit = nullptr;

// The first failure of the host's own text on stdout (the help, the demo,
// the list of controls, the "wrote" lines), as errno had it then.
int stdoutProblem = 0;

// Hands what the host wrote on stdout to it, right after the writing, while
// errno still tells why a write there failed.
void flushStdout()
{
    const bool flushed = std::fflush(stdout) == 0;
    if ((!flushed || std::ferror(stdout) != 0) && stdoutProblem == 0) {
        stdoutProblem = errno != 0 ? errno : EIO;
    }
}

bool exists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// A plug-in or drawing library named without a slash is the file of that
// name here, as the user sees it, not a name for the loader to search.
std::string exactFile(const std::string& path)
{
    return path.empty() || path.find('/') != std::string::npos ? path : "./" + path;
}

bool headlessMode(HostOptions::Mode mode)
{
    if (mode == HostOptions::Mode::Automatic) {
        const char* display = std::getenv("DISPLAY");
        return display == nullptr || *display == '\0';
    }
    return mode == HostOptions::Mode::Headless;
}

// One run of the host, its steps in the order they must happen. A step
// returns false once the run has failed, having said why; status() is then
// the exit status.
class HostRun {
public:
    explicit HostRun(const HostOptions& options);

    // The trace's own standard output, when it goes there.
    bool keepStandardOutput();
    bool readSession();
    // Every check that needs no plug-in: the session's files, the outputs,
    // the sheet's size.
    bool checkOutputs();
    // From here on a stop signal waits for the frame (or the init) being drawn.
    bool loadPlugin();
    bool enterWorkFolder();
    bool openSurface();
    bool initialisePlugin();
    // A stop asked for during init ends the run before its first frame.
    bool notStopped();
    // No output may be a file the plug-in opened in its init.
    bool checkOutputsAfterInit();
    bool openOutputs();
    // --watch: the plug-in's file watched from here on.
    void watchPlugin();
    bool drawFrames();
    // Finishes every output, says where each went, prints --stats' block,
    // and returns the exit status.
    int finish();

    // Headless --list-controls without a session: init and the list, nothing more.
    bool listOnly() const { return listOnly_; }
    int status() const { return status_; }

private:
    bool fail(int status, const std::string& line);
    bool watching() const { return options_.watch && !headless_; }
    // The plug-in ended the process on the drawing thread (plugin_exit.h).
    int pluginEndedProcess(const PluginEnd& end);
    // --stats' block, when asked for and the plug-in's init ran.
    void printStats();
    // The descriptors the host holds for the run, kept from a child the
    // plug-in forks: the trace's on standard output, and the outputs' once open.
    void keepDescriptorsFromChildren(std::vector<int> descriptors) const;
    // The run ends here and now, though no step is over (the window's
    // display went away): the outputs are closed whole with the frames drawn.
    [[noreturn]] void endNow(const std::string& line);
    // A session refused after the work folder got its files: they are put
    // back as they were, so that a refused session changes no file.
    bool refuseSession(const std::string& line);
    // The files the run reads: the session, the plug-in, the drawing library.
    std::vector<KeptFile> runFiles() const;
    // Those and the files the session writes into the work folder.
    std::vector<KeptFile> keptFiles() const;

    const HostOptions& options_;
    const bool headless_;
    const std::string start_;
    // Where the host's own lines go: stdout, unless the trace goes there.
    std::FILE* const report_;
    std::string error_;
    std::string traceOutputError_;
    const int traceOutput_;  // the trace's descriptor for "--trace -"; -1 when it could not be had
    int status_ = kExitOk;
    bool listOnly_ = false;

    std::unique_ptr<Session> session_;
    SessionSteps steps_;
    std::string pluginPath_;
    std::string modelerPath_;
    std::unique_ptr<ModelerHost> host_;
    WorkFolder workFolder_;
    FrameSurface* surface_ = nullptr;
    // What the user's actions on the surface act on, applied as they come.
    std::unique_ptr<ActionTargets> userActions_;
    std::unique_ptr<SessionRunner> runner_;
    RunOutputs outputs_;
    PluginStats stats_;
    bool outputsOpen_ = false;
    int stoppedBy_ = 0;
    bool cutShort_ = false;  // the frame loop failed before the run was done
    std::unique_ptr<PluginReload> reload_;
};

HostRun::HostRun(const HostOptions& options)
    : options_(options),
      headless_(headlessMode(options.mode)),
      start_(currentDirectory()),
      report_(options.outputs.trace == "-" ? stderr : stdout),
      traceOutput_(options.outputs.trace == "-" ? takeStandardOutputForTrace(&traceOutputError_) : STDOUT_FILENO),
      workFolder_(options.workdir, options.demo),
      outputs_(options.outputs, start_, traceOutput_)
{
    const std::string builtDirectory = executableDirectory() + "/../lib";
    pluginPath_ = options_.plugin.empty() ? builtDirectory + "/" MODELER_HOST_PLUGIN_FILE : exactFile(options_.plugin);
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

int HostRun::pluginEndedProcess(const PluginEnd& end)
{
    if (end.source != PluginEndSource::EntryPoint) {
        // The host's own code was running: the outputs may be half way
        // through a write, and are named rather than closed.
        const std::string left = leftBehindText();
        say(pluginEndText(end) + "; the run ends here" + (left.empty() ? "" : "; " + left));
        std::fflush(nullptr);
        return kExitBoundaryBroken;
    }
    say(pluginEndText(end) + ", which must return; the run ends here");
    if (outputsOpen_) {
        // The frame being drawn is lost; the ones before it are whole. What
        // the framebuffer holds now is half a frame: no screenshot.
        outputs_.endFrames();
        outputs_.close([] { return Image(); }, true, report_, say);
    }
    std::fflush(nullptr);
    return kExitBoundaryBroken;
}

void HostRun::endNow(const std::string& line)
{
    say(line);
    if (outputsOpen_) {
        outputs_.endFrames();
        outputs_.close([this] { return surface_->screenshot(); }, true, report_, say);
    }
    hostEnds(kExitRuntimeFailure);
    std::exit(kExitRuntimeFailure);
}

void HostRun::keepDescriptorsFromChildren(std::vector<int> descriptors) const
{
    const std::vector<int> spares = standardStreamSpares();
    descriptors.insert(descriptors.end(), spares.begin(), spares.end());
    if (traceOutput_ > STDERR_FILENO) {
        descriptors.push_back(traceOutput_);
    }
    keepFromForkedChildren(descriptors);
}

void HostRun::printStats()
{
    if (!options_.stats || !host_ || listOnly_) {
        return;
    }
    const PluginMemory memory{host_->pluginHeapAfterInit(), host_->pluginHeapHeld(), peakResidentKiB()};
    std::fputs(stats_.text(memory).c_str(), report_);
}

bool HostRun::keepStandardOutput() { return traceOutput_ >= 0 || fail(kExitRuntimeFailure, traceOutputError_); }

bool HostRun::refuseSession(const std::string& line)
{
    std::string restoreError;
    if (!workFolder_.putFilesBack(&restoreError)) {
        say(restoreError);
    }
    return fail(kExitBadInput, line);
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
    const bool read = options_.demo ? readDemoSession(executableDirectory(), &text, &error_)
                                    : readSessionText(options_.session, &text, &error_);
    if (!read) {
        return fail(kExitBadInput, error_);
    }
    const std::string name = options_.demo ? "<demo>" : options_.session == "-" ? "<stdin>" : options_.session;
    session_ = std::make_unique<Session>();
    if (!parseSession(text, name, session_.get(), &error_)) {
        return fail(kExitBadInput, error_);
    }
    insertSliderSettings(options_.settings, session_.get());
    if (!sessionSteps(*session_, options_.step, &steps_, &error_)) {
        return fail(kExitBadInput, error_);
    }
    // The session's own first view wins over --camera; the user is told so.
    const SessionStep* camera = openingCamera(steps_);
    if (camera != nullptr && options_.given.count("--camera") != 0) {
        say("warning: --camera has no effect: " + name + ":" +
            std::to_string(session_->commands[camera->command].line) +
            "'s camera line sets the view before the first frame; remove that line to use --camera");
    }
    return true;
}

std::vector<KeptFile> HostRun::runFiles() const
{
    std::vector<KeptFile> kept;
    if (!options_.session.empty() && options_.session != "-") {
        kept.push_back({"the session", pathFromStart(start_, options_.session)});
    }
    kept.push_back({"the plug-in", pathFromStart(start_, pluginPath_)});
    if (modelerPath_.find('/') != std::string::npos) {
        kept.push_back({"the drawing library", pathFromStart(start_, modelerPath_)});
    }
    return kept;
}

// The files a run reads or writes for the plug-in, which no output may replace.
std::vector<KeptFile> HostRun::keptFiles() const
{
    std::vector<KeptFile> kept = runFiles();
    // A folder of the run's own is made later, empty but for the session's files.
    const std::string folder = workFolder_.plannedPath(start_);
    if (session_ && !folder.empty()) {
        for (const SessionFile& file : session_->files) {
            kept.push_back({"the work folder's " + file.name, folder + "/" + file.name});
        }
    }
    return kept;
}

bool HostRun::checkOutputs()
{
    const std::string asked = outputs_.firstAsked();
    if (listOnly_ && !asked.empty()) {
        return fail(kExitBadInput, "--list-controls without a session draws no frame: give a session for " + asked);
    }
    if (session_ && !workFolder_.checkFiles(*session_, start_, runFiles(), &error_)) {
        return fail(kExitBadInput, error_);
    }
    return outputs_.check(keptFiles(), steps_.frames, options_.width, options_.height, &error_) ||
           fail(kExitBadInput, error_);
}

bool HostRun::loadPlugin()
{
    catchStopSignals();
    // A plug-in may change the process's signal handling, or close its
    // standard streams, in any entry point.
    setAfterEntryPoint([](const char* entryPoint) {
        restoreStandardStreams(entryPoint);
        restoreHostSignals();
    });
    keepDescriptorsFromChildren({});
    setPluginExitHandler([this](const PluginEnd& end) { return pluginEndedProcess(end); });
    HostSetup setup;
    setup.pluginPath = pluginPath_;
    setup.modelerPath = modelerPath_;
    setup.step = options_.step;
    setup.samples = options_.samples;
    setup.camera = options_.camera;
    setup.loadFromCopy = watching();
    host_ = ModelerHost::load(
        setup, [](const std::string& line) { say("warning: " + line); }, &error_);
    if (host_ == nullptr) {
        return fail(kExitBadInput, error_);
    }
    host_->measurePluginInFull(options_.stats);
    return true;
}

// The session's files go into the work folder before the plug-in's init
// reads them.
bool HostRun::enterWorkFolder()
{
    const bool entered = workFolder_.enter(report_, &error_);
    flushStdout();  // it says where a folder of its own is
    if (!entered) {
        return fail(workFolder_.givenFolderFailed() ? kExitBadInput : kExitRuntimeFailure, error_);
    }
    if (session_ && !workFolder_.writeFiles(*session_, runFiles(), &error_)) {
        return fail(kExitRuntimeFailure, error_);
    }
    const std::vector<std::string> kept = workFolder_.keptPaths();
    if (!kept.empty()) {
        setLeftBehind("the session's files are written; what they replaced is kept as " + listedText(kept));
    }
    return true;
}

bool HostRun::openSurface()
{
    std::unique_ptr<FrameSurface> made;
    if (headless_) {
        made = HeadlessSurface::create(options_.width, options_.height, options_.samples, host_->panel(), &error_);
    } else {
        WindowOptions window;
        if (options_.sizeGiven) {
            window.width = options_.width;
            window.height = options_.height;
        }
        window.samples = options_.samples;
        window.closeAfterSession = options_.close;
        window.keepScreenshot = !options_.outputs.screenshot.empty();
        window.listWidgets = options_.listControls;
        window.warn = [](const std::string& line) { say("warning: " + line); };
        window.displayLost = [this] {
            endNow("the window's display connection was lost; the run ends with the frames drawn");
        };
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
    // Handed before init's beginFrame, which already takes the keys pressed by then.
    userActions_ = std::make_unique<ActionTargets>(
        ActionTargets{host_->panel(), host_->clock(), surface_->buttons(), host_->camera()});
    surface_->handActionsTo(
        [targets = userActions_.get()](const UserAction& action) { applyAction(action, *targets); });
    return true;
}

// init with the context current; then the session's controls can be
// resolved against the panel.
bool HostRun::initialisePlugin()
{
    surface_->beginFrame();
    bool initialised = false;
    if (!host_->initialise(&initialised, &error_)) {
        return refuseSession(error_);
    }
    if (!initialised) {
        return refuseSession("the plug-in's init returned false: its model cannot be drawn; no frame drawn, "
                             "no output written");
    }
    if (options_.listControls) {
        writeControlList(report_, host_->panel(), host_->modelName(), listedVersion(host_->declaredVersion()));
        flushStdout();
    }
    // The sliders' ranges are known from here on; a session carries the
    // settings before its first frame, a window without one takes them at once.
    if (!checkSliderSettings(options_.settings, host_->panel(), &error_)) {
        return refuseSession(error_);
    }
    if (!session_) {
        for (const SliderSetting& setting : options_.settings) {
            host_->panel().setSlider(host_->panel().findByLabel(setting.label)->id, setting.value);
        }
        return true;
    }
    runner_ = std::make_unique<SessionRunner>(*session_, std::move(steps_), host_->panel(), host_->clock(),
                                              surface_->buttons(), host_->camera());
    return runner_->valid() ||
           refuseSession(runner_->error() + (options_.demo ? "; the demo session is written for the plug-in built "
                                                             "with the host: give this one a session with "
                                                             "--session FILE"
                                                           : ""));
}

bool HostRun::notStopped()
{
    if (const PluginEnd* end = pendingPluginEnd()) {
        return fail(kExitBoundaryBroken,
                    pluginEndText(*end) + " during the plug-in's init; no frame drawn, no output written");
    }
    if (stopSignal() == 0) {
        return true;
    }
    return fail(128 + stopSignal(), std::string("stopped by ") + stopSignalName(stopSignal()) +
                                        " during the plug-in's init; no frame drawn, no output written");
}

// The last check that can refuse the session: past it, its files stand.
bool HostRun::checkOutputsAfterInit()
{
    if (!outputs_.checkNotHeldOpen(&error_)) {
        return refuseSession(error_);
    }
    std::string keepError;
    if (!workFolder_.keepFiles(&keepError)) {
        say("warning: " + keepError);
    }
    setLeftBehind("");
    return true;
}

// Each output is opened before the first frame; its path was checked before
// anything ran.
bool HostRun::openOutputs()
{
    outputsOpen_ = true;  // the ones opened are closed whatever ends the run
    // Named from before the first is made: an end while they are opened
    // (memory running out, a crash in an encoder) leaves them as they are.
    const std::string asked = outputs_.askedNames();
    setLeftBehind(
        asked.empty() ? "" : asked + (asked.find(" and ") != std::string::npos ? " are" : " is") + " left incomplete");
    const std::vector<int> before = openDescriptors();
    const bool opened = outputs_.open(surface_->width(), surface_->height(), runner_ ? runner_->totalFrames() : 0,
                                      headless_, host_->panel(), host_->clock(), host_->camera(), session_.get(),
                                      runner_ ? &runner_->cameraMove() : nullptr, &error_);
    std::vector<int> outputDescriptors;
    const std::vector<int> after = openDescriptors();
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(outputDescriptors));
    keepDescriptorsFromChildren(outputDescriptors);
    if (!opened) {
        setLeftBehind("");  // the error names what became of each
        return fail(kExitRuntimeFailure, error_);
    }
    return true;
}

void HostRun::watchPlugin()
{
    if (!watching()) {
        return;
    }
    // The check is this host again, headless, in the work folder entered,
    // with the same drawing library; the copy to try goes last.
    const std::string self = executablePath().empty() ? "/proc/self/exe" : executablePath();
    const std::string modeler = modelerPath_.find('/') != std::string::npos ? pathFromStart(start_, modelerPath_)
                                                                            : modelerPath_;
    reload_ = std::make_unique<PluginReload>(
        pathFromStart(start_, pluginPath_), pluginPath_,
        std::vector<std::string>{self, "--headless", "--list-controls", "--workdir", ".", "--modeler", modeler}, say);
    if (!reload_->start(&error_)) {
        say("warning: --watch has no effect: " + error_);
        reload_.reset();
    }
}

bool HostRun::drawFrames()
{
    watchPlugin();
    // A window stays open past its session: the session's outputs are
    // closed whole then, the recording goes on until the window closes.
    const LoopResult result = runFrameLoop(
        *host_, *surface_, runner_.get(), outputs_, *userActions_,
        [this] { outputs_.closeSessionOutputs(report_, say); }, reload_.get(), options_.stats ? &stats_ : nullptr);
    stoppedBy_ = result.stoppedBy;
    cutShort_ = !result.ok;
    return result.ok || fail(kExitRuntimeFailure, result.error);
}

int HostRun::finish()
{
    // A thread of the plug-in's that ended the process cut the run short too.
    const bool cutShort = cutShort_ || pendingPluginEnd() != nullptr;
    if (!outputs_.close([this] { return surface_->screenshot(); }, cutShort, report_, say)) {
        status_ = kExitRuntimeFailure;
    }
    printStats();
    flushStdout();
    if (const PluginEnd* end = pendingPluginEnd()) {
        say(pluginEndText(*end) + " after " + countedNoun(outputs_.frames(), "frame") +
            "; the run ends here, and the outputs hold every frame drawn before");
        return kExitBoundaryBroken;
    }
    if (const char* entryPoint = standardStreamsClosedIn()) {
        say(std::string("the plug-in closed the host's standard input, output or error in its entry point ") +
            entryPoint + "; the host put them back, but the plug-in broke the process it runs in");
        return kExitBoundaryBroken;
    }
    if (host_->reservedCalls() > 0) {
        say("the plug-in broke the boundary: " + countedNoun(host_->reservedCalls(), "call") +
            " of reserved callbacks");
        return kExitBoundaryBroken;
    }
    if (stoppedBy_ != 0) {
        // A closed pipe cut the output written into it, which said so above.
        const std::string held = stoppedBy_ == SIGPIPE ? " (a pipe the host wrote to was closed); every output "
                                                         "not named above holds every frame drawn"
                                                       : "; the outputs hold every frame drawn";
        say(std::string("stopped by ") + stopSignalName(stoppedBy_) + " after " +
            countedNoun(outputs_.frames(), "frame") + held);
        return 128 + stoppedBy_;
    }
    return status_;
}

// The host's own text on stdout: a full disk or a failing device there
// fails the run as any other output would, rather than ending it with 0.
int checkStdout(int status)
{
    flushStdout();
    if (stdoutProblem == 0) {
        return status;
    }
    say(std::string("cannot write stdout: ") + std::strerror(stdoutProblem));
    return status == kExitOk ? kExitRuntimeFailure : status;
}

int runOnce(const HostOptions& options)
{
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        flushStdout();
        return kExitOk;
    }
    if (options.version) {
        std::printf("%s\n", versionText().c_str());
        flushStdout();
        return kExitOk;
    }
    if (options.printDemo) {
        std::string text;
        std::string error;
        if (!readDemoSession(executableDirectory(), &text, &error)) {
            say(error);
            return kExitBadInput;
        }
        std::fputs(text.c_str(), stdout);
        flushStdout();
        return kExitOk;
    }
    if (wedgeAsked(options)) {
        return runWedge(options);
    }
    for (const std::string& warning : optionWarnings(options, headlessMode(options.mode))) {
        say("warning: " + warning);
    }
    reportPluginCrashes();
    HostRun run(options);
    const bool ready = run.keepStandardOutput() && run.readSession() && run.checkOutputs() && run.loadPlugin() &&
                       run.enterWorkFolder() && run.openSurface() && run.initialisePlugin() && run.notStopped() &&
                       run.checkOutputsAfterInit();
    if (!ready) {
        return run.status();
    }
    if (run.listOnly()) {
        return run.finish();
    }
    if (!run.openOutputs()) {
        return run.status();
    }
    // Drawn or not to the end, every output is closed, and said to be whole or not.
    run.drawFrames();
    return run.finish();
}

}  // namespace

// A thread's end that came while no step could take it (during the
// outputs' opening, say) still fails the run.
int withPluginEnd(int status)
{
    const PluginEnd* end = pendingPluginEnd();
    if (end == nullptr || status == kExitBoundaryBroken) {
        return status;
    }
    say(pluginEndText(*end) + "; the run ends here");
    return kExitBoundaryBroken;
}

int runHost(const HostOptions& options)
{
    ignoreFileSizeSignal();
    keepStandardStreams();
    return withPluginEnd(checkStdout(runOnce(options)));
}
