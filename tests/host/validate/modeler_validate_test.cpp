// modeler-validate as an author runs it: a process, our plug-in and the
// fixture plug-ins, each with one fault, loaded for real.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "boundary/host_boundary.h"
#include "host/validate/check_families.h"
#include "tests/host/support/host_process.h"
#include "tests/host/validate/validator_runs.h"
#include "tests/support/temp_dir.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

std::string fixture(const std::string& name) { return std::string(VALIDATOR_FIXTURE_DIR) + "/faulty_" + name + ".so"; }

// The line the validator printed for `check`, or empty.
std::string lineOf(const std::string& out, const std::string& check)
{
    size_t at = 0;
    while ((at = out.find(check, at)) != std::string::npos) {
        const size_t start = out.rfind('\n', at);
        const size_t begin = start == std::string::npos ? 0 : start + 1;
        const size_t end = out.find('\n', at);
        const std::string line = out.substr(begin, end - begin);
        if (line.compare(8, check.size(), check) == 0 &&
            (line.size() == 8 + check.size() || line[8 + check.size()] == ':')) {
            return line;
        }
        at = end;
    }
    return "";
}

// How many checks the family named by `prefix` ("library.") holds.
int checksOf(const std::string& prefix)
{
    int count = 0;
    for (const ValidationCheck& check : allChecks()) {
        count += std::string(check.name).compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    }
    return count;
}

struct FaultCase {
    const char* fixture;  // faulty_<fixture>.so
    const char* check;    // the check it must fail
    const char* reason;   // words its reason must hold
    bool sanitizerSkips;  // the check is skipped under AddressSanitizer
};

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
    {"leaks", "budget.memory", "resident memory grew by", true},
    {"writes_outside", "files.outside-work-folder", "stray.txt, outside its work folder", false},
};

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
        EXPECT_EQ(lineOf(run.out, "library.version"), "passed  library.version: " + version) << plugin;
        for (const ValidationCheck& check : allChecks()) {
            const std::string line = lineOf(run.out, check.name);
            const bool skippedBySanitizer = kSanitized && std::string(check.name).compare(0, 7, "budget.") == 0;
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
        const HostRun run = validate({fixture(c.fixture), "--only", c.check, "--step-timeout", "1"}, dir.path());
        const std::string line = lineOf(run.out, c.check);
        if (kSanitized && c.sanitizerSkips) {
            EXPECT_EQ(line.compare(0, 7, "skipped"), 0) << c.fixture << ": " << line;
            EXPECT_EQ(run.status, 0) << c.fixture;
            continue;
        }
        EXPECT_EQ(run.status, 1) << c.fixture << "\n" << run.out << run.err;
        EXPECT_EQ(line.compare(0, 7, "FAILED "), 0) << c.fixture << ": " << line;
        EXPECT_NE(line.find(c.reason), std::string::npos)
            << c.fixture << ": the reason lacks \"" << c.reason << "\": " << line;
    }
}

TEST(ModelerValidate, EveryCheckHasAFixtureThatFailsIt)
{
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
    while (std::getline(guide, line) && line != "| Check | What it catches |") {}
    std::getline(guide, line);  // |---|---|
    while (std::getline(guide, line) && line.compare(0, 1, "|") == 0) {
        const size_t end = line.find("` |");
        rows.push_back(line.compare(0, 3, "| `") == 0 && end != std::string::npos ? line.substr(3, end - 3) : line);
    }
    std::vector<std::string> names;
    for (const ValidationCheck& check : allChecks()) {
        names.emplace_back(check.name);
    }
    EXPECT_EQ(rows, names);
}

TEST(ModelerValidate, AFaultFailsOnlyTheChecksItBreaks)
{
    // The other checks of a fixture pass: the fault is the only difference.
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    const HostRun run = validate({fixture("reversed_range"), "--only-failed"}, dir.path());
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_EQ(lineOf(run.out, "library.loads"), "");  // passed, so not printed
    EXPECT_EQ(lineOf(run.out, "lifecycle.ranges").compare(0, 7, "FAILED "), 0) << run.out;
    EXPECT_NE(run.out.find(" passed, 1 failed, "), std::string::npos) << run.out;
}

TEST(ModelerValidate, FiltersListsAndRefusesBadUsage)
{
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    const HostRun list = validate({"--list"}, dir.path());
    EXPECT_EQ(list.status, 0) << list.err;
    for (const ValidationCheck& check : allChecks()) {
        EXPECT_NE(list.out.find(std::string(check.name) + "\n    " + check.catches + "\n"), std::string::npos)
            << check.name;
    }

    const HostRun library = validate({SPRING_PLUGIN, "library.*"}, dir.path());
    EXPECT_EQ(library.status, 0) << library.err;
    EXPECT_NE(library.out.find(std::to_string(checksOf("library.")) + " checks passed, 0 failed, 0 skipped"),
              std::string::npos)
        << library.out;
    EXPECT_EQ(lineOf(library.out, "lifecycle.labels"), "");

    struct Usage {
        std::vector<std::string> args;
        const char* message;
    };
    const Usage usages[] = {
        {{}, "no plug-in given"},
        {{SPRING_PLUGIN, "--only", "nothing.*"}, "no check matches the filter"},
        {{SPRING_PLUGIN, "--frobnicate"}, "unknown option --frobnicate"},
        {{SPRING_PLUGIN, "--step-timeout", "-1"}, "--step-timeout needs a positive number"},
        {{SPRING_PLUGIN, "--only"}, "--only needs a value"},
    };
    for (const Usage& usage : usages) {
        const HostRun run = validate(usage.args, dir.path());
        EXPECT_EQ(run.status, 2) << usage.message;
        EXPECT_NE(run.err.find(usage.message), std::string::npos) << run.err;
    }
}

TEST(ModelerValidate, InProcessGivesTheSameVerdicts)
{
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    const HostRun good = validate({SPRING_PLUGIN, "--in-process", "drawing.*"}, dir.path());
    EXPECT_EQ(good.status, 0) << good.out << good.err;
    EXPECT_NE(good.out.find(std::to_string(checksOf("drawing.")) + " checks passed, 0 failed"), std::string::npos)
        << good.out;
    // Two processes from one that has drawn cannot draw: said, not hung.
    const HostRun after = validate({SPRING_PLUGIN, "--in-process", "drawing.gl-errors", "determinism.*"}, dir.path());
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
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(lineOf(run.out, "robustness.random-sessions").find("the check took longer than 3 s in redraw_driver"),
              std::string::npos)
        << run.out;
}

}  // namespace
