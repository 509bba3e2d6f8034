// modeler-validate as an author runs it: a process, our plug-in and the
// fixture plug-ins, each with one fault, loaded for real.

#include <gtest/gtest.h>

#include <dirent.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "boundary/host_boundary.h"
#include "host/validate/check_families.h"
#include "tests/host/support/host_process.h"
#include "tests/host/validate/validator_runs.h"
#include "tests/support/temp_dir.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Runs the validator as a separate process and judges it by exit status and printed report: 0 when
// no check failed, 1 when one did, 2 for bad usage. Most tests pass a plug-in path and options to
// validate, then use lineOf to pick one check's line out of the captured output and compare its
// verdict and reason. The table kFaults ties each faulty plug-in to the check it must fail, and
// allChecks, the validator's own list, supplies the names and counts, so a new check is expected
// in the reports, the fixtures and the guide without a second list here.
constexpr bool kSanitized = true;
#else
// Two places depend on this: the loop over every check, which expects a skipped line for the
// budget family, and the rows of kFaults with sanitizerSkips set. The two must agree, so a budget
// fixture needs that flag and other fixtures leave it false.
constexpr bool kSanitized = false;
#endif

// The name is the middle of the file name: "leaks" gives faulty_leaks.so in the fixture folder.
// The name "none" is the fixture that must pass, and it has no row in kFaults.
std::string fixture(const std::string& name) { return std::string(VALIDATOR_FIXTURE_DIR) + "/faulty_" + name + ".so"; }

// The line the validator printed for `check`, or empty.
std::string lineOf(const std::string& out, const std::string& check)
{
    // The name may also occur inside a reason, for instance in a replay command, so finding it is
    // not enough. Each hit is widened to its whole line, and the line counts when the name stands
    // in its own column.
    size_t at = 0;
    while ((at = out.find(check, at)) != std::string::npos) {
        const size_t start = out.rfind('\n', at);
        // No newline before the hit means it is on the first line of the output, which begins at
        // 0.
        const size_t begin = start == std::string::npos ? 0 : start + 1;
        const size_t end = out.find('\n', at);
        const std::string line = out.substr(begin, end - begin);
        // The verdict is padded to 8 characters, so the name starts at index 8. In "passed
        // library.version: ..." the 15 letters of the name end at 22 and the colon is at 23.
        // Asking for a colon or the line's end there keeps a name from matching a longer one that
        // begins with it.
        if (line.compare(8, check.size(), check) == 0 &&
            (line.size() == 8 + check.size() || line[8 + check.size()] == ':')) {
            return line;
        }
        // The search goes on from the end of this line, so a second hit in the same line is not
        // looked at. On a last line without a newline, end is npos, the next find gives npos too,
        // and the loop stops.
        at = end;
    }
    // A check that was not run, or was left out by --only-failed, gives this empty string. Tests
    // use it to show absence, and a comparison with a verdict fails on it.
    return "";
}

// How many checks the family named by `prefix` ("library.") holds.
int checksOf(const std::string& prefix)
{
    // The prefix carries its final dot, so "library." cannot count a family whose name merely
    // starts with the same letters. Expected totals come from here, so they follow the validator's
    // list when a check is added.
    int count = 0;
    for (const ValidationCheck& check : allChecks()) {
        count += std::string(check.name).compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    }
    return count;
}

// One faulty plug-in and the report it must produce. The reason is searched for as a substring, so
// a row gives just the words that identify the fault and leaves out parts that vary, such as
// addresses of frames or measured sizes.
struct FaultCase {
    const char* fixture;  // faulty_<fixture>.so
    const char* check;    // the check it must fail
    const char* reason;   // words its reason must hold
    bool sanitizerSkips;  // the check is skipped under AddressSanitizer
};

// Some reasons depend on values set elsewhere. "no return within 1 s" follows from the
// --step-timeout 1 that the fixture test passes, and the two rows on foreign versions spell out
// boundary 0.5, so they need editing when the boundary's version moves. Frames count from 0, which
// is why the hundredth frame appears as frame 99. Several rows may name the same check, but every
// check needs at least one.
const FaultCase kFaults[] = {
    // Built against this boundary, 0.5, declaring another.
    {"foreign_major", "library.version", "declares boundary 1.0, which this host (boundary 0.5) does not speak", false},
    {"foreign_minor", "library.version", "declares boundary 0.6, which this host (boundary 0.5) does not speak", false},
    {"version_as_function", "library.version", "exports jellyBoundaryVersion, but not as data", false},
    {"version_too_short", "library.version", "exports jellyBoundaryVersion of 4 bytes, not the 8", false},
    {"undefined_symbol", "library.loads", "jelly_function_nobody_defines", false},
    {"data_entry_point", "library.entry-points", "init is exported as data", false},
    {"interposes", "library.no-interposition", "defines sphere", false},
    {"unterminated_name", "library.model-name", "getExportModelName", false},
    {"init_fails", "lifecycle.call-order", "init returned false", false},
    {"registers_in_frame", "lifecycle.controls-in-init", "\"late\") outside init", false},
    {"duplicate_labels", "lifecycle.labels", "control id 2 has the label \"size\"", false},
    {"reversed_range", "lifecycle.ranges", "minimum 1 above its maximum 0", false},
    {"initial_outside", "lifecycle.initial-values", "starts at 5, outside its range 0 to 1", false},
    {"calls_reserved", "lifecycle.reserved-callbacks", "callback 1 of patchControl", false},
    {"draws_in_init", "lifecycle.primitives-in-redraw", "1 drawing calls before the first redraw_driver", false},
    {"gl_error", "drawing.gl-errors",
     "left the OpenGL error GL_INVALID_ENUM pending after redraw_driver (first in frame 0)", false},
    {"push_without_pop", "drawing.stack-depths", "frame 0, redraw_driver: the modelview matrix stack is 2 deep", false},
    {"leaves_projection", "drawing.matrix-mode", "frame 0, redraw_driver: the matrix mode is left at GL_PROJECTION",
     false},
    {"nan_primitive", "drawing.finite-values", "frame 4, redraw_driver: call 1, sphere was given nan", false},
    {"nan_transform", "drawing.finite-values", "frame 0, redraw_driver: the modelview matrix after the frame", false},
    {"differs_by_process", "determinism.two-processes", "frame 0, redraw_driver: two processes", false},
    {"ignores_rewind", "determinism.rewind", "frame 0 after the rewind", false},
    {"crashes_on_slider", "robustness.random-sessions", "in redraw_driver at frame", false},
    {"hangs_on_button", "robustness.random-sessions", "no return within 1 s in redraw_driver at frame", false},
    {"slow_frame", "budget.frame-time", "more than a 60 Hz frame", true},
    {"leaks", "budget.memory", "memory held from malloc grew by", true},
    {"writes_outside", "files.outside-work-folder", "stray.txt, outside its work folder", false},
    // Faults that show only late, or only with a control moved or held.
    {"pop_skipped_every_100", "drawing.stack-depths", "frame 99, redraw_driver: the modelview matrix stack is 2 deep",
     false},
    {"push_attrib_while_held", "drawing.stack-depths",
     "the attribute stack is 1 deep after the frame, 0 before (a push without its pop); drawn with \"jump\" held",
     false},
    {"gl_error_while_held", "drawing.gl-errors", "left the OpenGL error GL_INVALID_ENUM pending after redraw_driver",
     false},
    {"nan_at_maximum", "drawing.finite-values", "sphere was given nan; drawn with \"size\" at 1 (its maximum)", false},
    // A crash (under AddressSanitizer, its report and exit) in the first seed.
    {"crashes_at_minimum", "robustness.random-sessions",
     "in redraw_driver at frame 7 (seed 1); replay: modeler-validate ", false},
    // Registrations and reads against the id rules.
    {"reads_unregistered", "lifecycle.registrations", "read slider id 99, which it never registered", false},
    {"reads_wrong_kind", "lifecycle.registrations",
     "read slider id 2, which it never registered (the host answers "
     "0); id 2 is a button",
     false},
    {"reuses_id", "lifecycle.registrations", "registered id 1 (\"again\") twice", false},
    // Files written outside the work folder, wherever they go.
    {"writes_home", "files.outside-work-folder", "/.faulty-plugin-stray, outside its work folder", false},
    {"writes_tmp_while_held", "files.outside-work-folder",
     "fopen wrote /tmp/faulty-plugin-stray, outside its work "
     "folder",
     false},
    {"callback_from_thread", "lifecycle.drawing-thread", "getAnimationTime was called from thread", false},
    // The state the host reads its picture with, left changed.
    {"leaves_framebuffer", "drawing.framebuffer", "frame 0, redraw_driver: the draw framebuffer binding is left at 0",
     false},
    {"leaves_pack_state", "drawing.pixel-pack", "frame 0, redraw_driver: GL_PACK_ROW_LENGTH is left at 1000, 0 before",
     false},
    {"leaves_scissor", "drawing.host-state", "frame 0, redraw_driver: GL_SCISSOR_TEST is left at 1, 0 before", false},
    // A plug-in that looks for the host sees it: the checks run in modeler-host.
    {"hides_from_validator", "drawing.stack-depths", "frame 0, redraw_driver: the modelview matrix stack is 2 deep",
     false},
    {"forks_grandchild", "lifecycle.call-order", "processes running after the check (the validator ended them)", false},
};

// Runs two plug-ins that must pass through all checks without a filter, and compares each check's
// verdict, the version line and the state of the folder afterwards. A false alarm in any check
// shows up here, under the plug-in's path.
TEST(ModelerValidate, OurPluginAndTheCleanFixturePassEveryCheck)
{
    // Ours declares no boundary version; the clean fixture declares the
    // header's, with the header's macro.
    const std::string headers = "declares boundary " + std::to_string(JELLY_BOUNDARY_VERSION_MAJOR) + "." +
                                std::to_string(JELLY_BOUNDARY_VERSION_MINOR);
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    const SharedRun ours(kOurPluginValidated);
    struct Validated {
        std::string plugin;
        std::string version;
        HostRun run;
        std::string folder;  // where it ran
    };
    const Validated validated[] = {{SPRING_PLUGIN, "declares no version", ours.run(), ours.workdir()},
                                   {fixture("none"), headers, validate({fixture("none")}, dir.path()), dir.path()}};
    for (const Validated& v : validated) {
        const std::string& plugin = v.plugin;
        const std::string& version = v.version;
        const HostRun& run = v.run;
        EXPECT_EQ(run.status, 0) << plugin << "\n" << run.out << run.err;
        // The whole line is compared, so the two spaces that pad "passed" to 8 characters and the
        // absence of further text after the version are part of the expectation.
        EXPECT_EQ(lineOf(run.out, "library.version"), "passed  library.version: " + version) << plugin;
        for (const ValidationCheck& check : allChecks()) {
            const std::string line = lineOf(run.out, check.name);
            const bool skippedBySanitizer = kSanitized && std::string(check.name).compare(0, 7, "budget.") == 0;
            // Both words are 7 characters long, "passed " with its space, so one comparison length
            // serves both. A check missing from the report gives an empty line and fails here as
            // well.
            EXPECT_EQ(line.compare(0, 7, skippedBySanitizer ? "skipped" : "passed "), 0)
                << plugin << ": " << check.name << " printed \"" << line << "\"";
        }
        // Each check ran in a fresh folder of its own: our plug-in's temp.txt
        // and the rest were left there and removed with it.
        EXPECT_EQ(std::system(("test -z \"$(ls -A '" + v.folder + "')\"").c_str()), 0) << "files left in " << v.folder;
    }
}

TEST(ModelerValidate, EachFixtureFailsItsCheckWithTheReason)
{
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    for (const FaultCase& c : kFaults) {
        // Filtering to the one check keeps the many runs short and makes the exit status speak for
        // that check alone. The step timeout of 1 s bounds the wait for the fixture that hangs.
        const HostRun run = validate({fixture(c.fixture), "--only", c.check, "--step-timeout", "1"}, dir.path());
        const std::string line = lineOf(run.out, c.check);
        // A skipped check is no failure, so the status is 0 and there is no reason to search for;
        // the continue passes over the expectations for a failed run.
        if (kSanitized && c.sanitizerSkips) {
            EXPECT_EQ(line.compare(0, 7, "skipped"), 0) << c.fixture << ": " << line;
            EXPECT_EQ(run.status, 0) << c.fixture;
            continue;
        }
        EXPECT_EQ(run.status, 1) << c.fixture << "\n" << run.out << run.err;
        EXPECT_EQ(line.compare(0, 7, "FAILED "), 0) << c.fixture << ": " << line;
        // The status and verdict alone would also accept a check that failed for another cause,
        // such as a plug-in that did not load. The reason ties the failure to the fault that was
        // built in.
        EXPECT_NE(line.find(c.reason), std::string::npos)
            << c.fixture << ": the reason lacks \"" << c.reason << "\": " << line;
    }
}

TEST(ModelerValidate, EveryCheckHasAFixtureThatFailsIt)
{
    // A set, because several fixtures may fail the same check: the count is then 1 or 0, never
    // more. A misspelt check in kFaults is not found here but in the fixture test, where the
    // filter matches nothing and the status is 2 instead of 1.
    std::set<std::string> covered;
    for (const FaultCase& c : kFaults) {
        covered.insert(c.check);
    }
    for (const ValidationCheck& check : allChecks()) {
        EXPECT_EQ(covered.count(check.name), 1u) << check.name << " has no faulty fixture";
    }
}

// The guide's table of checks is the validator's: every check a row, in the
// validator's order, and no row for a check that is not there.
TEST(ModelerValidate, TheGuidesTableListsEveryCheckInOrder)
{
    std::ifstream guide(PLUGIN_AUTHORS_DOC);
    ASSERT_TRUE(guide) << PLUGIN_AUTHORS_DOC;
    // The rows of the table under "| Check | What it catches |", to its end.
    std::vector<std::string> rows;
    std::string line;
    // If the heading is missing or reworded, this reads to the end of the file, rows stays empty,
    // and the comparison at the end fails.
    while (std::getline(guide, line) && line != "| Check | What it catches |") {}
    std::getline(guide, line);  // |---|---|
    while (std::getline(guide, line) && line.compare(0, 1, "|") == 0) {
        const size_t end = line.find("` |");
        // The name lies between the first backtick and the one before the next column. For "|
        // `drawing.gl-errors` | ..." the closing backtick is at 20, so substr(3, 17) is the name.
        // A row of another form is kept whole, so that it appears in the mismatch instead of being
        // dropped.
        rows.push_back(line.compare(0, 3, "| `") == 0 && end != std::string::npos ? line.substr(3, end - 3) : line);
    }
    std::vector<std::string> names;
    for (const ValidationCheck& check : allChecks()) {
        names.emplace_back(check.name);
    }
    // Comparing the vectors covers order, omissions, extra rows and duplicates at once.
    EXPECT_EQ(rows, names);
}

TEST(ModelerValidate, AFaultFailsOnlyTheChecksItBreaks)
{
    // The other checks of a fixture pass: the fault is the only difference.
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    // No --only here: all checks run, and --only-failed just shortens what is printed.
    const HostRun run = validate({fixture("reversed_range"), "--only-failed"}, dir.path());
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_EQ(lineOf(run.out, "library.loads"), "");  // passed, so not printed
    EXPECT_EQ(lineOf(run.out, "lifecycle.ranges").compare(0, 7, "FAILED "), 0) << run.out;
    // The summary catches what looking up single lines would not: if the fault upset a second
    // check, the count would be 2.
    EXPECT_NE(run.out.find(" passed, 1 failed, "), std::string::npos) << run.out;
}

TEST(ModelerValidate, FiltersListsAndRefusesBadUsage)
{
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    const HostRun list = validate({"--list"}, dir.path());
    EXPECT_EQ(list.status, 0) << list.err;
    for (const ValidationCheck& check : allChecks()) {
        // Each entry of the list is the name on a line of its own, then its description indented
        // by four spaces. Both are taken from the check itself, so rewording a description needs
        // no change here.
        EXPECT_NE(list.out.find(std::string(check.name) + "\n    " + check.catches + "\n"), std::string::npos)
            << check.name;
    }

    const HostRun library = validate({SPRING_PLUGIN, "library.*"}, dir.path());
    EXPECT_EQ(library.status, 0) << library.err;
    // The total is worked out from the list of checks, so a filter that takes in too few or too
    // many of them does not match. The lifecycle line looked up next must be absent for the same
    // reason.
    EXPECT_NE(library.out.find(std::to_string(checksOf("library.")) + " checks passed, 0 failed, 0 skipped"),
              std::string::npos)
        << library.out;
    EXPECT_EQ(lineOf(library.out, "lifecycle.labels"), "");

    struct Usage {
        std::vector<std::string> args;
        const char* message;
    };
    // Each row is one way to call the validator wrongly and the words that must reach stderr. They
    // cover a missing plug-in, a filter that matches nothing, options with absent, bad or
    // conflicting values, and a host that cannot be run.
    const Usage usages[] = {
        {{}, "no plug-in given"},
        {{SPRING_PLUGIN, "--only", "nothing.*"}, "no check matches the filter"},
        {{SPRING_PLUGIN, "--frobnicate"}, "unknown option --frobnicate"},
        {{SPRING_PLUGIN, "--step-timeout", "-1"}, "--step-timeout needs a positive number"},
        {{SPRING_PLUGIN, "--only"}, "--only needs a value"},
        {{SPRING_PLUGIN, "--quick", "--strict"}, "--quick and --strict ask for different strictness; give one"},
        {{SPRING_PLUGIN, "--seed", "0"}, "--seed needs a whole number from 1"},
        {{SPRING_PLUGIN, "--host", "/nowhere/modeler-host"},
         "the checks run in modeler-host, which cannot be run from /nowhere/modeler-host (see --host)"},
    };
    for (const Usage& usage : usages) {
        const HostRun run = validate(usage.args, dir.path());
        // Status 2 keeps a mistake in the command apart from a plug-in that failed a check, which
        // gives 1, so a script can tell them apart.
        EXPECT_EQ(run.status, 2) << usage.message;
        EXPECT_NE(run.err.find(usage.message), std::string::npos) << run.err;
    }
}

TEST(ModelerValidate, InProcessGivesTheSameVerdicts)
{
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    // With --in-process the same checks must give the same verdicts, for a plug-in that passes
    // and, further down, for one that fails.
    const HostRun good = validate({SPRING_PLUGIN, "--in-process", "drawing.*"}, dir.path());
    EXPECT_EQ(good.status, 0) << good.out << good.err;
    EXPECT_NE(good.out.find(std::to_string(checksOf("drawing.")) + " checks passed, 0 failed"), std::string::npos)
        << good.out;
    // Two processes from one that has drawn cannot draw: said, not hung.
    const HostRun after = validate({SPRING_PLUGIN, "--in-process", "drawing.gl-errors", "determinism.*"}, dir.path());
    // The skipped check does not count against the run. "skipped" fills 7 of the verdict's 8
    // columns, hence the single space before the name in the line expected next, where "passed"
    // has two.
    EXPECT_EQ(after.status, 0) << after.out << after.err;
    EXPECT_NE(lineOf(after.out, "determinism.two-processes").find("skipped determinism.two-processes: this process"),
              std::string::npos)
        << after.out;
    EXPECT_NE(lineOf(after.out, "determinism.rewind").find("passed "), std::string::npos) << after.out;
    const HostRun bad = validate({fixture("push_without_pop"), "--in-process", "drawing.stack-depths"}, dir.path());
    EXPECT_EQ(bad.status, 1) << bad.out << bad.err;
    EXPECT_NE(lineOf(bad.out, "drawing.stack-depths").find("2 deep"), std::string::npos) << bad.out;
}

TEST(ModelerValidate, ACheckThatOutlivesItsTimeoutIsKilledAndFailed)
{
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    // Every frame of the slow fixture returns, in 30 ms: what ends it is the
    // whole check's limit, 300 s scaled down to 3 s, not the step timeout.
    const HostRun run = validate({fixture("slow_frame"), "--only", "robustness.*", "--timeout-scale", "0.01"},
                                 dir.path());
    // At 30 ms a frame, 3 s are over after about 100 frames, while each call stays far below any
    // step limit. The check has therefore to be ended from outside, and that counts as a failure,
    // not as a skip.
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    const std::string line = lineOf(run.out, "robustness.random-sessions");
    EXPECT_NE(line.find(": slow: the check took longer than 3 s in redraw_driver"), std::string::npos) << run.out;
    // Said as slow, with what was measured, not as a call that never returned.
    EXPECT_NE(line.find("every call returned, the longest in "), std::string::npos) << line;
    EXPECT_NE(line.find(" s of it waiting for a CPU"), std::string::npos) << line;
    // "no return" is the wording for a call that hangs, as the row for hangs_on_button expects. It
    // must not appear here, since it would send an author looking for an endless loop.
    EXPECT_EQ(line.find("no return"), std::string::npos) << line;
}

// The processes named `name` now running (their comm, as prctl sets it).
int processesNamed(const std::string& name)
{
    int count = 0;
    DIR* proc = opendir("/proc");
    // Entries of /proc that are not processes have no comm file to read, so getline fails and they
    // add nothing. A process that ends during the walk drops out the same way. If /proc cannot be
    // opened the loop does not run and the count is 0.
    while (dirent* entry = proc ? readdir(proc) : nullptr) {
        std::ifstream comm(std::string("/proc/") + entry->d_name + "/comm");
        std::string text;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        // In stat the state letter follows the name in parentheses, as in "42 (name) Z 1 ...". A
        // zombie has already ended and is just waiting to be reaped, so it is not counted as
        // running.
        const bool zombie = std::getline(stat, line) && line.find(") Z ") != std::string::npos;
        count += std::getline(comm, text) && text == name && !zombie ? 1 : 0;
    }
    if (proc) {
        closedir(proc);
    }
    return count;
}

TEST(ModelerValidate, WhatAPluginForksEndsWithTheCheck)
{
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    ASSERT_EQ(processesNamed("faulty-straggler"), 0);
    // Its own session and a grandchild: out of the check's process group.
    const HostRun run = validate({fixture("forks_grandchild"), "--only", "lifecycle.*"}, dir.path());
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_EQ(processesNamed("faulty-straggler"), 0) << run.out;
}

TEST(ModelerValidate, ARandomSessionFailureNamesItsReplay)
{
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    // An absolute place for the session, outside the folder the check itself works in, so that the
    // test can read it and hand it to the host after the validator has ended.
    const std::string session = dir.path() + "/replay.session";
    const std::string check = "robustness.random-sessions";
    const HostRun run = validate({fixture("crashes_at_minimum"), "--only", check, "--session-out", session},
                                 dir.path());
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    const std::string line = lineOf(run.out, check);
    // The reason must offer two complete commands, one for the validator with the seed and one for
    // the host with the session file. The rest of the test runs both to show that they lead to the
    // same crash.
    EXPECT_NE(line.find("(seed 1); replay: modeler-validate " + fixture("crashes_at_minimum") + " --only " + check +
                        " --seed 1, or modeler-host " + fixture("crashes_at_minimum") + " --session " + session),
              std::string::npos)
        << line;
    std::ifstream written(session);
    std::stringstream text;
    text << written.rdbuf();
    // The 29 characters are the whole literal, so the header must begin with it and whatever
    // follows its last 1 is free.
    EXPECT_EQ(text.str().compare(0, 29, "# modeler-validate: seed 1, 1"), 0) << text.str();
    EXPECT_NE(text.str().find("set \"size\" 0\n"), std::string::npos) << text.str();

    // The seed alone fails the same way; the host crashes on the session.
    const HostRun again = validate({fixture("crashes_at_minimum"), "--only", check, "--seed", "1"}, dir.path());
    // Only the part before "; replay" is compared, because the commands after it differ: this run
    // has no --session-out. Equal text up to there means the same seed reached the same call and
    // frame.
    EXPECT_EQ(lineOf(again.out, check).substr(0, line.find("; replay")), line.substr(0, line.find("; replay")));
    HostInvocation host;
    host.args = {MODELER_HOST_EXECUTABLE, fixture("crashes_at_minimum"), "--session", session};
    host.workdir = dir.path();
    const HostRun replayed = runProcess(host);
    EXPECT_NE(replayed.err.find("redraw_driver"), std::string::npos) << replayed.err;
    // The host has no verdicts to print; a status other than 0 and the name of the driver on
    // stderr are what show the crash.
    EXPECT_NE(replayed.status, 0);
    // Without --session-out the check's own folder keeps it, named.
    const HostRun kept = validate({fixture("crashes_at_minimum"), "--only", check, "--quick"}, dir.path());
    const std::string keptLine = lineOf(kept.out, check);
    const size_t at = keptLine.find("--session ");
    ASSERT_NE(at, std::string::npos) << keptLine;
    // "--session " is 10 characters long, and the path after it is the last thing on the line, so
    // the rest of the line is the file name.
    const std::string keptFile = keptLine.substr(at + 10);
    // The replay command repeats --quick as well as the seed, so that it is run as strictly as the
    // check that failed.
    EXPECT_NE(keptLine.find("--seed 1 --quick"), std::string::npos) << keptLine;
    EXPECT_EQ(std::ifstream(keptFile).good(), true) << keptFile;
    // The folder is left behind on purpose for the author to replay from, so the test has to
    // remove it. It is found by cutting the path at its last slash.
    std::system(("rm -rf '" + keptFile.substr(0, keptFile.rfind('/')) + "'").c_str());
}

TEST(ModelerValidate, TheFileCheckSaysHowWritesAreFenced)
{
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    const HostRun run = validate({fixture("none"), "--only", "files.*", "--quick"}, dir.path());
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::string line = lineOf(run.out, "files.outside-work-folder");
    // Landlock depends on the kernel the test runs on, so either answer is right: writes outside
    // are refused, or they are watched and the line says why they are not fenced. Saying neither
    // is the failure.
    const bool fenced = line.find("are refused (Landlock ABI ") != std::string::npos;
    const bool watched = line.find("writes are watched, not fenced: ") != std::string::npos;
    EXPECT_TRUE(fenced || watched) << line;
}

// Busy loops on every CPU this test may use, for as long as they live.
class BusyMachine {
public:
    BusyMachine()
    {
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        // The affinity mask, not the machine's CPU count, gives the number of loops, since a
        // container or taskset may allow fewer. If the mask cannot be read, 4 is used.
        const int count = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 4;
        for (int i = 0; i < count; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                // The child stays in this loop until it is killed, so it never returns from the
                // constructor to run the tests a second time. The volatile counter keeps the
                // compiler from treating the loop as having no effect.
                for (volatile unsigned long spin = 0;; spin = spin + 1) {}
            }
            loops_.push_back(pid);
        }
    }
    ~BusyMachine()
    {
        for (pid_t pid : loops_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // A copy would hold the same process ids, and its destructor would kill and wait for them a
    // second time.
    BusyMachine(const BusyMachine&) = delete;
    BusyMachine& operator=(const BusyMachine&) = delete;

private:
    std::vector<pid_t> loops_;
};

TEST(ModelerValidate, OurPluginPassesOnABusyMachine)
{
    if (kSanitized) {
        GTEST_SKIP() << "the budgets are skipped under AddressSanitizer";
    }
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    // Declared outside the loop, so the load lasts through both plug-ins, and after dir, so the
    // busy processes are ended before the folder is removed.
    const BusyMachine busy;
    for (const std::string& plugin : {std::string(SPRING_PLUGIN), fixture("none")}) {
        // Repeated --only options add up. These are the families with time limits or with files to
        // watch, where a machine short of CPU time could turn a good plug-in into a failure.
        const HostRun run = validate({plugin, "--only", "robustness.*", "--only", "budget.*", "--only", "files.*"},
                                     dir.path());
        EXPECT_EQ(run.status, 0) << plugin << "\n" << run.out << run.err;
    }
}

}  // namespace
