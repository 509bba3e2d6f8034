// The local runner with real child processes (small shell scripts standing
// in for modeler-host): every variation runs, a failure is named with its
// status and standard error while the others go on, and a stop ends them
// all and names what is incomplete.

#include <gtest/gtest.h>

#include <algorithm>

#include "host/wedge/variation_jobs.h"
#include "tests/support/temp_dir.h"

namespace {

VariationJob script(const std::string& name, const std::string& text) { return {name, {"/bin/sh", "-c", text}}; }

struct Said {
    std::vector<std::string> lines;
    std::function<void(const std::string&)> sink()
    {
        return [this](const std::string& line) { lines.push_back(line); };
    }
    bool has(const std::string& part) const
    {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }
};

TEST(VariationJobs, RunsEveryVariationAtMostJobsAtOnce)
{
    ScopedTempDir dir;
    // Each job notes itself in a shared folder while it runs; the most
    // notes ever seen together is how many ran at once.
    std::vector<VariationJob> jobs;
    for (int k = 0; k < 7; ++k) {
        jobs.push_back(
            script("v" + std::to_string(k), "cd '" + dir.path() +
                                                "' && touch run.$$ && ls run.* | wc -l >> seen && sleep 0.2 && "
                                                "rm run.$$ && touch done." +
                                                std::to_string(k)));
    }
    JobsSetup setup;
    setup.jobs = 3;
    setup.progress = false;
    Said said;
    const JobsOutcome outcome = runVariationJobs(jobs, setup, said.sink());
    EXPECT_TRUE(outcome.allDone());
    for (int k = 0; k < 7; ++k) {
        EXPECT_TRUE(fileExists(dir.file("done." + std::to_string(k)))) << k;
    }
    int most = 0;
    for (const char c : readTextFile(dir.file("seen"))) {
        most = c >= '0' && c <= '9' ? std::max(most, c - '0') : most;
    }
    EXPECT_GE(most, 1);
    EXPECT_LE(most, 3);
    EXPECT_TRUE(said.lines.empty());
}

TEST(VariationJobs, AFailureIsNamedWithItsStatusAndErrorsAndTheOthersGoOn)
{
    ScopedTempDir dir;
    const std::vector<VariationJob> jobs = {
        script("good=1", "touch '" + dir.file("good1") + "'"),
        script("bad=2", "echo 'modeler-host: cannot write x.gif' >&2; echo noise; exit 1"),
        script("crash=3", "kill -SEGV $$"),
        {"missing=4", {dir.file("no-such-program")}},
        script("good=5", "touch '" + dir.file("good5") + "'"),
    };
    JobsSetup setup;
    setup.jobs = 2;
    setup.framesEach = 10;
    Said said;
    const JobsOutcome outcome = runVariationJobs(jobs, setup, said.sink());
    EXPECT_FALSE(outcome.allDone());
    const std::vector<std::string> failed = {"bad=2", "crash=3", "missing=4"};
    EXPECT_EQ(outcome.failed, failed);
    EXPECT_TRUE(outcome.incomplete.empty());
    EXPECT_TRUE(fileExists(dir.file("good1")));
    EXPECT_TRUE(fileExists(dir.file("good5")));
    EXPECT_TRUE(said.has("variation bad=2 failed (exit status 1), its standard error:\n"
                         "    modeler-host: cannot write x.gif"));
    EXPECT_FALSE(said.has("noise"));  // its standard output is not an error
    EXPECT_TRUE(said.has("variation crash=3 failed (signal "));
    EXPECT_TRUE(said.has("variation missing=4 failed (exit status 127), its standard error:"));
    EXPECT_TRUE(said.has("cannot run " + dir.file("no-such-program")));
}

// A variation that stops the wedge as Ctrl-C would: the one running and
// those not started yet are incomplete; those done before are not.
TEST(VariationJobs, AStopEndsEveryVariationAndNamesTheIncompleteOnes)
{
    ScopedTempDir dir;
    const std::vector<VariationJob> jobs = {
        script("first", "true"),
        // exec: the stop then reaches the very process that waits, whenever it comes.
        script("stopper", "kill -INT $PPID; exec sleep 20"),
        script("later=1", "touch '" + dir.file("later1") + "'"),
        script("later=2", "touch '" + dir.file("later2") + "'"),
    };
    JobsSetup setup;
    setup.jobs = 1;
    setup.progress = false;
    Said said;
    const JobsOutcome outcome = runVariationJobs(jobs, setup, said.sink());
    EXPECT_EQ(outcome.stoppedBy, SIGINT);
    const std::vector<std::string> incomplete = {"stopper", "later=1", "later=2"};
    EXPECT_EQ(outcome.incomplete, incomplete);
    EXPECT_TRUE(outcome.failed.empty());
    EXPECT_FALSE(fileExists(dir.file("later1")));
    EXPECT_TRUE(said.has("stopped by SIGINT; incomplete: stopper, later=1 and later=2"));
}

}  // namespace
