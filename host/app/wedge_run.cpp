/*
 * Runs one session once per variation of its slider values, and can lay the resulting pictures out
 * as one sheet. The request is checked first, down to the session and the plug-in's sliders, so
 * that a mistake is told once and not by each variation. Planning then fills a WedgePlan: the
 * variations, a base command line and where the tiles go. From that plan the commands either run
 * here as child processes, with the sheet made from their tiles, or are written out with a
 * manifest for a job runner. A later gather works from that manifest and the tiles it names.
 */
#include "host/app/wedge_run.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/app/executable_path.h"
#include "host/app/exit_status.h"
#include "host/app/host_message.h"
#include "host/file/path_from_start.h"
#include "host/output/video_writer.h"
#include "host/session/demo_session.h"
#include "host/session/session_parser.h"
#include "host/session/session_reading.h"
#include "host/session/session_steps.h"
#include "host/text/counted_noun.h"
#include "host/text/listed_text.h"
#include "host/text/number_text.h"
#include "host/text/quoted_text.h"
#include "host/wedge/machine_cores.h"
#include "host/wedge/quiet_process.h"
#include "host/wedge/shell_words.h"
#include "host/wedge/text_file_writing.h"
#include "host/wedge/variation_command.h"
#include "host/wedge/variation_jobs.h"
#include "host/wedge/wedge_animation.h"
#include "host/wedge/wedge_gather.h"
#include "host/wedge/wedge_list.h"
#include "host/wedge/wedge_path.h"
#include "host/wedge/wedge_product.h"
#include "host/wedge/wedge_slurm.h"

namespace {

// How long the check of the sliders may take: one plug-in init.
constexpr int kCheckSeconds = 120;

// The size test has to come first: with a text shorter than the ending the unsigned subtraction
// would wrap, and compare would throw for a start past the end.
bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string folderOf(const std::string& path)
{
    // "/a/b.txt" gives "/a". A slash at 0 is the root itself, where substr would give an empty
    // string; with no slash at all the path comes back unchanged.
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

// What a wedge is made of before any variation runs.
struct WedgePlan {
    Wedge wedge;
    std::vector<std::string> base;  // each variation's command line, {wedge} still in it
    std::string tileFolder;         // where the tiles go (and the manifest), or "" for none
    std::string tilePattern;        // each tile's path, {wedge} in it
    // Decides what removeOwnTiles deletes, so it may be true only while the tiles lie under
    // tileFolder with names the wedge chose.
    bool ownTiles = false;          // the tiles are the wedge's, in a folder of its own, removed after
    WedgeFrames frames;             // an animated sheet's frames: each tile a folder of frame files
    // Frames the session draws in one variation, set by sessionFrames before planTiles derives the
    // last frame from it.
    long long framesEach = 0;
};

// The options that make no sense without --wedge, and those a gather takes.
bool checkWithoutWedge(const HostOptions& options, std::string* error)
{
    // Looked up among the options given, not by value, so an option counts as soon as it is on the
    // command line.
    for (const char* name : {"--jobs", "--wedge-list", "--wedge-slurm"}) {
        if (options.given.count(name) != 0) {
            *error = std::string(name) + " needs --wedge LABEL=VALUES";
            return false;
        }
    }
    if (!options.wedgeSheet.empty() && options.wedgeGather.empty()) {
        *error = "--wedge-sheet needs --wedge LABEL=VALUES, or --wedge-gather DIR";
        return false;
    }
    // Without a wedge there is no variation name to put in place of the placeholder, so a value
    // holding it is refused instead of becoming a literal file name.
    for (const GivenOption& given : options.arguments) {
        if (given.name != "--wedge-gather" && holdsWedge(given.value)) {
            *error = std::string(kWedgePlaceholder) + " in " + (given.name.empty() ? "the plug-in" : given.name) +
                     " needs --wedge LABEL=VALUES";
            return false;
        }
    }
    return true;
}

bool checkGather(const HostOptions& options, std::string* error)
{
    if (options.wedgeSheet.empty()) {
        *error = "--wedge-gather DIR needs --wedge-sheet FILE, the sheet it makes";
        return false;
    }
    // A list of what is allowed, not of what is refused: an option added to the host later is
    // turned down with a gather until it is named here. The plug-in itself arrives as an argument
    // with an empty name.
    for (const GivenOption& given : options.arguments) {
        if (given.name != "--wedge-gather" && given.name != "--wedge-sheet" && given.name != "--no-progress") {
            *error = "--wedge-gather runs no session: " + (given.name.empty() ? "the plug-in" : given.name) +
                     " does not go with it";
            return false;
        }
    }
    return true;
}

bool checkOutputsPerVariation(const HostOptions& options, std::size_t variations, std::string* error)
{
    for (const GivenOption& given : options.arguments) {
        const bool own = given.role == OptionRole::Output || given.name == "--workdir";
        // Tested before the shared-path rule below, and for a single variation too: "-" could
        // never hold the placeholder, so the advice to put it in would not help here.
        if (given.value == "-" && given.role == OptionRole::Output) {
            *error = given.name + " - in a wedge: a variation's standard output is not the wedge's; give " +
                     given.name + " with " + kWedgePlaceholder + " in a path";
            return false;
        }
        // Two variations given the same path would write over each other. With one variation a
        // fixed path has a single writer and is let through.
        if (own && variations > 1 && !holdsWedge(given.value)) {
            *error = given.name + " " + shownQuoted(given.value) + " would be every variation's: put " +
                     kWedgePlaceholder + " in it, the variation's name, as in out/" + kWedgePlaceholder + ".gif";
            return false;
        }
    }
    return true;
}

bool checkWedgeRun(const HostOptions& options, const Wedge& wedge, std::string* error)
{
    const auto refuse = [error](const std::string& line) {
        *error = line;
        return false;
    };
    if (options.mode == HostOptions::Mode::Window) {
        return refuse("a wedge runs headless, each variation a process of its own: --window does not go with it");
    }
    if (options.session.empty() && !options.demo) {
        return refuse("a wedge runs a session: give --session FILE or --demo");
    }
    if (options.session == "-") {
        return refuse("--session - in a wedge: every variation reads the session; give it as a file");
    }
    if (!options.wedgeList.empty() && !options.wedgeSlurm.empty()) {
        return refuse("--wedge-list and --wedge-slurm: give one at a time");
    }
    if (!options.wedgeSheet.empty() && !endsWith(options.wedgeSheet, ".png") && !isAnimatedSheet(options.wedgeSheet)) {
        return refuse("--wedge-sheet makes a picture (.png) or an animation (.gif, .mp4, .mkv or .webm); got " +
                      shownQuoted(options.wedgeSheet));
    }
    // checkPath writes its own message to the error, so this returns false directly; going through
    // refuse would replace that message. A .gif is not a video file and skips the check.
    if (isAnimatedSheet(options.wedgeSheet) && !endsWith(options.wedgeSheet, ".gif") &&
        !VideoWriter::checkPath("--wedge-sheet", options.wedgeSheet, error)) {
        return false;
    }
    // Both would end up as settings of the same slider in one command line, so neither is silently
    // preferred.
    for (const SliderSetting& setting : options.settings) {
        for (const WedgeAxis& axis : options.wedge) {
            if (axis.label == setting.label) {
                return refuse("--set and --wedge both set the slider " + shownQuoted(setting.label) + ": give one");
            }
        }
    }
    return checkOutputsPerVariation(options, wedge.variations.size(), error);
}

// The session's frames, for the progress line; reading it also refuses a
// bad session before anything runs.
bool sessionFrames(const HostOptions& options, long long* frames, std::string* error)
{
    std::string text;
    const bool read = options.demo ? readDemoSession(executableDirectory(), &text, error)
                                   : readSessionText(options.session, &text, error);
    Session session;
    SessionSteps steps;
    // The tests run left to right and stop at the first failure, so an unread text is never parsed
    // and the error stays that of the step that failed. The frame limit comes after, as it needs
    // the count: a session of 120 frames has frames 0-119, and a limit of 120 is refused.
    if (!read || !parseSession(text, options.demo ? "<demo>" : options.session, &session, error) ||
        !sessionSteps(session, options.step, &steps, error)) {
        return false;
    }
    *frames = steps.frames;
    // Every variation would refuse it; the wedge does, once, before they run.
    if (options.outputs.lastFrame >= steps.frames) {
        *error = "--frames asks for frames up to " + std::to_string(options.outputs.lastFrame) +
                 ", but the session draws " + countedNoun(steps.frames, "frame") + ", 0-" +
                 std::to_string(steps.frames - 1);
        return false;
    }
    return true;
}

// Rebuilds the command line for one variation from the arguments as given. The wedge's own options
// are dropped, since a variation is a plain run and must not start a wedge itself. Paths are taken
// from the starting folder, other values go on as typed, and {wedge} stays in until
// variationCommand fills it for each variation.
std::vector<std::string> baseCommand(const HostOptions& options, const std::string& start)
{
    std::vector<std::string> base = {executablePath(), "--headless", "--no-progress"};
    for (const GivenOption& given : options.arguments) {
        if (given.role == OptionRole::Wedge) {
            continue;
        }
        const bool path = given.role == OptionRole::Path || given.role == OptionRole::Output;
        if (!given.name.empty()) {
            base.push_back(given.name);
        }
        if (given.hasValue) {
            base.push_back(path ? pathFromStart(start, given.value) : given.value);
        }
    }
    return base;
}

// The sliders' labels and ranges are the plug-in's, known after its init:
// a host lists its controls with every value the wedge will set (each
// axis's lowest and highest), and refuses them as a variation would.
std::vector<std::string> sliderCheckCommand(const HostOptions& options)
{
    // Just the plug-in, --modeler and --set are carried over, so the check draws no session and
    // writes none of the outputs asked for.
    std::vector<std::string> check = {executablePath(), "--headless", "--list-controls"};
    for (const GivenOption& given : options.arguments) {
        if (given.name.empty()) {
            check.push_back(pathFromStart(currentDirectory(), given.value));
        } else if (given.name == "--modeler" || given.name == "--set") {
            check.push_back(given.name);
            check.push_back(given.name == "--set" ? given.value : pathFromStart(currentDirectory(), given.value));
        }
    }
    for (const WedgeAxis& axis : options.wedge) {
        // Each axis must hold at least one value, as both iterators are dereferenced. Values 3, 1,
        // 2 give two settings, 1 and then 3; an axis with a single value gives the same setting
        // twice.
        const auto extremes = std::minmax_element(axis.values.begin(), axis.values.end());
        for (const double value : {*extremes.first, *extremes.second}) {
            check.push_back("--set");
            check.push_back(axis.label + "=" + numberText(value));
        }
    }
    return check;
}

// Returns 0 when the plug-in takes the settings, else the check's own exit status, which runWedge
// passes on as the wedge's. The child's error text is repeated as it came; a line of the host's
// own is added only when there was none, so a failure is never silent.
int checkSliders(const HostOptions& options)
{
    const std::vector<std::string> check = sliderCheckCommand(options);
    std::string errors;
    const int status = runQuietly(check, kCheckSeconds, &errors);
    if (status != 0) {
        std::fputs(errors.c_str(), stderr);
        if (errors.empty()) {
            say("the check of the wedge's sliders against the plug-in failed (exit status " + std::to_string(status) +
                ")");
        }
    }
    return status;
}

// Describes the sheet without the session: the column count, the frames of an animation, and for
// each variation in order its tile's path and its captions, one "label=value" line per slider. The
// local run and a later gather both make their sheet from this, so the two agree.
WedgeManifest manifestOf(const WedgePlan& plan)
{
    WedgeManifest manifest;
    manifest.columns = plan.wedge.columns;
    manifest.frames = plan.frames;
    for (const Variation& variation : plan.wedge.variations) {
        ManifestTile tile;
        tile.path = withWedge(plan.tilePattern, variation.name);
        for (const SliderSetting& setting : variation.settings) {
            tile.lines.push_back(setting.label + "=" + setting.text);
        }
        manifest.tiles.push_back(tile);
    }
    return manifest;
}

// The tiles: the user's screenshots when asked for, else pictures of the
// wedge's own, where the sheet or the gather finds them.
bool planTiles(const HostOptions& options, const std::string& start, WedgePlan* plan, std::string* error)
{
    const std::string written = !options.wedgeList.empty() ? options.wedgeList : options.wedgeSlurm;
    // No sheet now and none later: the tile folder and pattern stay empty, and the variations get
    // no extra output option.
    if (written.empty() && options.wedgeSheet.empty()) {
        return true;
    }
    if (!written.empty()) {
        // The tiles go beside the written file. ownTiles stays false, because they must outlast
        // this process for the gather to find them.
        plan->tileFolder = folderOf(pathFromStart(start, written));
    } else {
        const char* temporary = std::getenv("TMPDIR");
        std::string folder = std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") +
                             "/modeler-host-wedge-XXXXXX";
        // mkdtemp overwrites the six X's in the string's own buffer, so afterwards the string
        // holds the name of the folder really made, and two wedges at once get different ones.
        if (mkdtemp(&folder[0]) == nullptr) {
            *error = "cannot make a folder for the wedge's tiles in " + folderOf(folder);
            return false;
        }
        plan->tileFolder = folder;
        plan->ownTiles = true;
    }
    // An animated sheet's tiles are the variations' frame files.
    const bool animated = isAnimatedSheet(options.wedgeSheet);
    const std::string& own = animated ? options.outputs.framesDir : options.outputs.screenshot;
    if (animated) {
        // With no last frame given, the session's last is used: 120 frames end at 119. This is why
        // sessionFrames has to run before the tiles are planned.
        plan->frames = {options.outputs.firstFrame,
                        options.outputs.lastFrame >= 0 ? options.outputs.lastFrame : plan->framesEach - 1, options.step,
                        options.outputs.gifEvery, options.outputs.videoFps};
    }
    // The user's own pictures serve as tiles as well, so they must survive the run. tileFolder is
    // left set, which lets removeOwnTiles drop the unused temporary folder.
    if (!own.empty()) {
        plan->tilePattern = pathFromStart(start, own);
        plan->ownTiles = false;
        return true;
    }
    plan->tilePattern = plan->tileFolder + "/" + kWedgePlaceholder + (animated ? "" : ".png");
    // Added to the finished base command: baseCommand assigns the whole vector, so running it
    // after this would lose the option and no tile would be written.
    plan->base.push_back(animated ? "--frames-dir" : "--screenshot");
    plan->base.push_back(plan->tilePattern);
    return true;
}

void removeOwnTiles(const WedgePlan& plan)
{
    // The user's tiles are never unlinked here. When the pattern points outside tileFolder, only
    // that folder goes, and rmdir removes it only if it is empty.
    if (plan.tileFolder.empty() || plan.tileFolder == "/" || !plan.ownTiles) {
        if (!plan.tileFolder.empty() && plan.tilePattern.rfind(plan.tileFolder + "/", 0) != 0) {
            rmdir(plan.tileFolder.c_str());  // a local run's folder, unused: the tiles were the user's
        }
        return;
    }
    // Files are removed by the names the wedge gave them, not by emptying the folder. Results are
    // ignored, since a failed or stopped variation may have left some unwritten.
    for (const Variation& variation : plan.wedge.variations) {
        const std::string tile = withWedge(plan.tilePattern, variation.name);
        for (long long frame = plan.frames.first; frame <= plan.frames.last; ++frame) {
            unlink(tileFramePath(tile, frame).c_str());
        }
        (plan.frames.animated() ? rmdir : unlink)(tile.c_str());
    }
    // Works only once the folder is empty, so a file the wedge did not name keeps it in place.
    rmdir(plan.tileFolder.c_str());
}

// A variation's own work folder (--workdir with {wedge}) is made for it, with
// the folders it is in, as a plain run wants its --workdir there already.
bool makeWorkFolders(const HostOptions& options, const WedgePlan& plan, const std::string& start, std::string* error)
{
    if (options.workdir.empty()) {
        return true;
    }
    for (const Variation& variation : plan.wedge.variations) {
        const std::string folder = pathFromStart(start, withWedge(options.workdir, variation.name));
        // Makes the folders from the top down. The search starts at 1 to step over the root's
        // slash: "/a/b/c" gives "/a", "/a/b", then the whole path when no slash is left.
        for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
            const std::string part = folder.substr(0, slash);
            // EEXIST is no failure: variations often share their parent folders, and a second run
            // finds them there already.
            if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
                *error = "cannot make the work folder " + part + ": " + std::strerror(errno);
                return false;
            }
            if (slash == std::string::npos) {
                break;
            }
        }
    }
    return true;
}

// Keeps the order of the variations, which runHere relies on to pair each command with its name by
// index.
std::vector<std::vector<std::string>> commandsOf(const WedgePlan& plan)
{
    std::vector<std::vector<std::string>> commands;
    for (const Variation& variation : plan.wedge.variations) {
        commands.push_back(variationCommand(plan.base, variation));
    }
    return commands;
}

// Starts no variation: writes the list or script and the manifest, then prints how to run them and
// how to make the sheet afterwards.
int writeElsewhere(const HostOptions& options, const WedgePlan& plan, const std::string& start)
{
    const std::vector<std::vector<std::string>> commands = commandsOf(plan);
    const bool slurm = !options.wedgeSlurm.empty();
    const std::string file = pathFromStart(start, slurm ? options.wedgeSlurm : options.wedgeList);
    // Without --wedge-sheet the gather command still needs a file to name, so the sheet defaults
    // to one beside the tiles.
    const std::string sheet = pathFromStart(start, options.wedgeSheet.empty() ? plan.tileFolder + "/sheet.png"
                                                                              : options.wedgeSheet);
    const std::vector<std::string> gather = {executablePath(), "--wedge-gather", plan.tileFolder, "--wedge-sheet",
                                             sheet};
    std::string error;
    const std::string text = slurm ? slurmScriptText(commands, plan.tileFolder, gather) : wedgeListText(commands);
    // The manifest is written only if the commands were, and the error is that of the write that
    // failed.
    if (!writeTextFile(file, text, &error) ||
        !writeTextFile(manifestPath(plan.tileFolder), manifestText(manifestOf(plan)), &error)) {
        say(error);
        return kExitRuntimeFailure;
    }
    if (slurm) {
        chmod(file.c_str(), 0755);
    }
    std::printf("wrote %s (%s) and %s\n", file.c_str(),
                countedNoun(static_cast<long long>(commands.size()), slurm ? "array task" : "command line").c_str(),
                manifestPath(plan.tileFolder).c_str());
    const std::string run = slurm ? "sbatch " + shellQuoted(file) : "parallel < " + shellQuoted(file);
    std::printf("run them with: %s\nthen the sheet: %s\n", run.c_str(), shellLine(gather).c_str());
    return kExitOk;
}

int runHere(const HostOptions& options, const WedgePlan& plan)
{
    std::vector<VariationJob> jobs;
    const std::vector<std::vector<std::string>> commands = commandsOf(plan);
    for (std::size_t k = 0; k < commands.size(); ++k) {
        jobs.push_back({plan.wedge.variations[k].name, commands[k]});
    }
    JobsSetup setup;
    // No more processes at once than there are variations: 8 cores and 3 variations give 3 jobs.
    setup.jobs = std::min<int>(options.jobs > 0 ? options.jobs : machineCores(), static_cast<int>(jobs.size()));
    setup.framesEach = plan.framesEach;
    setup.progress = options.outputs.progress;
    setup.showOutput = options.stats;  // each variation's own block
    const JobsOutcome outcome = runVariationJobs(jobs, setup, say);
    int status = kExitOk;
    // A stop is looked at first, as it leaves variations unfinished whatever else failed. The
    // status follows the shell's convention: SIGINT, signal 2, gives 130.
    if (outcome.stoppedBy != 0) {
        status = 128 + outcome.stoppedBy;
    } else if (!outcome.failed.empty()) {
        say(std::to_string(outcome.failed.size()) + " of " +
            countedNoun(static_cast<long long>(jobs.size()), "variation") + " failed: " + listedText(outcome.failed) +
            (options.wedgeSheet.empty() ? "" : "; no wedge sheet"));
        // One failed variation is enough to skip the sheet, which would lack its tile.
        status = kExitRuntimeFailure;
    } else if (!options.wedgeSheet.empty()) {
        std::string error;
        if (writeWedgeSheet(manifestOf(plan), options.wedgeSheet, &error)) {
            std::printf("wrote %s (%d by %d variations)\n", options.wedgeSheet.c_str(), plan.wedge.columns,
                        plan.wedge.rows);
        } else {
            say(error);
            status = kExitRuntimeFailure;
        }
    }
    // Comes after the sheet, which reads the tiles, and on each outcome, so a stopped or failed
    // run clears its temporary folder too.
    removeOwnTiles(plan);
    return status;
}

int gather(const HostOptions& options)
{
    std::string error;
    WedgeManifest manifest;
    // A manifest that cannot be read counts as bad input, a sheet that cannot be made as a runtime
    // failure, so a script can tell the two apart by the exit status.
    if (!readWedgeManifest(manifestPath(options.wedgeGather), &manifest, &error)) {
        say(error);
        return kExitBadInput;
    }
    if (!writeWedgeSheet(manifest, options.wedgeSheet, &error)) {
        say(error);
        return kExitRuntimeFailure;
    }
    std::printf("wrote %s (%s)\n", options.wedgeSheet.c_str(),
                countedNoun(static_cast<long long>(manifest.tiles.size()), "variation").c_str());
    return kExitOk;
}

}  // namespace

// True for misuse as well, such as --jobs without --wedge, so that runWedge gets to refuse it with
// a message instead of the option being ignored.
bool wedgeAsked(const HostOptions& options)
{
    const bool wedgeOption = !options.wedge.empty() || !options.wedgeSheet.empty() || !options.wedgeGather.empty() ||
                             options.given.count("--jobs") != 0 || !options.wedgeList.empty() ||
                             !options.wedgeSlurm.empty();
    return wedgeOption || std::any_of(options.arguments.begin(), options.arguments.end(),
                                      [](const GivenOption& given) { return holdsWedge(given.value); });
}

int runWedge(const HostOptions& options)
{
    std::string error;
    // Looked at before --wedge: with both given, checkGather refuses the pair, as --wedge is not
    // among the options it allows.
    if (!options.wedgeGather.empty()) {
        if (!checkGather(options, &error)) {
            say(error);
            return kExitBadInput;
        }
        return gather(options);
    }
    if (options.wedge.empty()) {
        if (!checkWithoutWedge(options, &error)) {
            say(error);
        }
        return kExitBadInput;
    }
    WedgePlan plan;
    const std::string start = currentDirectory();
    // The order matters: wedgeProduct fills the variations that checkWedgeRun counts, and the
    // session is read only once the options make sense. Nothing has been started or written yet,
    // so a refusal here leaves nothing behind.
    if (!wedgeProduct(options.wedge, &plan.wedge, &error) || !checkWedgeRun(options, plan.wedge, &error) ||
        !sessionFrames(options, &plan.framesEach, &error)) {
        say(error);
        return kExitBadInput;
    }
    // Any nonzero status ends the wedge, with no message here since checkSliders has already
    // printed one.
    if (const int status = checkSliders(options)) {
        return status;
    }
    plan.base = baseCommand(options, start);
    if (!planTiles(options, start, &plan, &error) || !makeWorkFolders(options, plan, start, &error)) {
        say(error);
        return kExitRuntimeFailure;
    }
    const bool elsewhere = !options.wedgeList.empty() || !options.wedgeSlurm.empty();
    return elsewhere ? writeElsewhere(options, plan, start) : runHere(options, plan);
}
