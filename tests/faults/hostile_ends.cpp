/*
 * Plans the runs whose end is forced from outside the host: 10 under a shell limit, on the
 * scenario with every output, and 14 with a misbehaving plug-in, on the scenario built here. The
 * sweep plans these 24 after the file call faults. No file call is named in them; the shell line
 * or the variables alone make a fault hostile, which also keeps its verdict out of the record.
 */
#include "tests/faults/hostile_ends.h"

#include <string>

FaultScenario hostilePluginScenario()
{
    FaultScenario scenario;
    scenario.name = "a hostile plug-in with every output";
    scenario.before = {{"run.session", "edit 12\n"}};
    scenario.arguments = {"--headless",  "--no-progress",
                          "--size",      "32x32",
                          "--samples",   "1",
                          "--camera",    "0,15,10,0,0,0",
                          "--workdir",   "work",
                          "--session",   "run.session",
                          "--gif",       "out/a.gif",
                          "--gif-every", "1",
                          "--step",      "1/30",
                          "--video",     "out/a.webm",
                          "--trace",     "out/trace.csv",
                          "--record",    "out/again.session"};
    // Naming a plug-in also keeps the sweep from taking this scenario, with its several outputs,
    // as the one the limits run on.
    scenario.plugin = FAULT_HOSTILE_PLUGIN;
    scenario.outputs = {"out/a.gif", "out/a.webm", "out/trace.csv", "out/again.session"};
    return scenario;
}

std::vector<PlannedRun> hostileEnds(int everyOutput, int hostile)
{
    std::vector<PlannedRun> runs;
    const auto limited = [&](const std::string& shell) {
        PlannedRun run;
        run.scenario = everyOutput;
        run.fault.shell = shell;
        runs.push_back(run);
    };
    for (const int blocks : {8, 64, 256, 1024}) {
        // For 8 the shell line is "trap - XFSZ; ulimit -f 8".
        limited("trap - XFSZ; ulimit -f " + std::to_string(blocks));
    }
    for (const int kibibytes : {600000, 700000, 800000, 1000000, 1200000}) {
        limited("ulimit -v " + std::to_string(kibibytes));
    }
    limited("ulimit -s 64");
    for (const char* mode : {"exit", "_exit", "exit-in-init", "thread-exit", "thread-_exit", "thread-exit-joined",
                             "thread-crash", "thread-callbacks", "atexit-_exit", "fork-in-init", "fork-junk",
                             "ignore-stops-in-init", "close-all-fds", "throw-bad-alloc"}) {
        PlannedRun run;
        run.scenario = hostile;
        run.fault.environment = {std::string("HOSTILE=") + mode, "HOSTILE_SECONDS=5"};
        runs.push_back(run);
    }
    return runs;
}
