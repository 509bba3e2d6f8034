/*
 * Builds the sessions that the sweep and the fault tests put modeler-host through, each with its
 * starting files, arguments and the paths it is expected to write. The list is made once, on the
 * first call, and callers then share it by reference, worker threads included. They name a
 * scenario by its position, and recorded verdicts are keyed by that position, so the order matters
 * as much as the contents.
 */
#include "tests/faults/fault_scenario.h"

namespace {

// More than one read's worth, so a failure can come midway through it.
std::string longNotes()
{
    std::string text;
    // Whole lines are added until the size reaches 130000, so the text ends just past it: 2623
    // lines, 130040 bytes.
    for (int line = 0; text.size() < 130000; ++line) {
        text += "note " + std::to_string(line) + ": the user's own words, kept as they are\n";
    }
    return text;
}

// Three saves at distinct places, then a few frames of play.
const char kSaves[] = "set \"start(X)\" -4.5\n"
                      "set \"start(Z)\" -8\n"
                      "click save\n"
                      "set \"start(X)\" -3\n"
                      "set \"start(Z)\" -1.5\n"
                      "click save\n"
                      "set \"start(X)\" 0.5\n"
                      "click save\n";

std::vector<std::string> hostArguments(std::vector<std::string> more)
{
    // The work folder and the session's name must agree with the paths in each scenario's
    // `before`, such as work/notes.txt and run.session.
    std::vector<std::string> arguments = {"--headless", "--no-progress", "--size", "64x48",     "--samples",
                                          "1",          "--workdir",     "work",   "--session", "run.session"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

}  // namespace

const std::vector<FaultScenario>& faultScenarios()
{
    static const std::vector<FaultScenario> scenarios = [] {
        std::vector<FaultScenario> all;

        FaultScenario saves;
        saves.name = "saves into a hand-written temp.txt";
        // No line end at the end, as a file typed by hand may have.
        saves.before = {{kWaypointPath, "1.5 -0.9 -22"}, {"run.session", std::string(kSaves) + "play 4\n"}};
        saves.arguments = hostArguments({});
        all.push_back(saves);

        FaultScenario rejected;
        rejected.name = "file lines, then a panel rejection";
        // The bad `set` comes last, after lines that replace one file and make another, so a host
        // that wrote files before checking the whole session would leave a difference.
        rejected.before = {{"work/notes.txt", longNotes()},
                           {kWaypointPath, "1.000000 2.000000 3.000000\n "},
                           {"run.session", "file notes.txt \"replaced\"\n"
                                           "file temp.txt\n"
                                           "file new.txt \"made by the session\"\n"
                                           "edit 2\n"
                                           "set \"no such control\" 1\n"}};
        rejected.arguments = hostArguments({"--gif", "out/a.gif"});
        rejected.fileLines = {"work/notes.txt", kWaypointPath, "work/new.txt"};
        rejected.outputs = {"out/a.gif"};
        rejected.rejected = true;
        all.push_back(rejected);

        FaultScenario outputs;
        outputs.name = "file lines, then a run with every output";
        // No temp.txt exists at the start here, unlike in the two scenarios above.
        outputs.before = {{"work/notes.txt", longNotes()},
                          {"run.session", "file notes.txt \"replaced\"\n"
                                          "file temp.txt\n"
                                          "file new.txt \"made by the session\"\n" +
                                              std::string(kSaves) + "play 3\n"}};
        // The video is VP9, whose bytes are the same run to run (libx264's
        // now and then are not, from the same pictures).
        outputs.arguments = hostArguments({"--gif", "out/a.gif", "--video", "out/a.webm", "--sheet", "out/sheet.png",
                                           "--frames-dir", "out/frames", "--trace", "out/trace.csv", "--screenshot",
                                           "out/shot.png", "--record", "out/again.session"});
        outputs.fileLines = {"work/notes.txt", kWaypointPath, "work/new.txt"};
        // Several outputs and no rejection are what make the sweep and the output test pick this
        // scenario. The test also expects a file call on each entry, or below it for out/frames.
        outputs.outputs = {"out/a.gif",     "out/a.webm",   "out/sheet.png",    "out/frames",
                           "out/trace.csv", "out/shot.png", "out/again.session"};
        all.push_back(outputs);
        return all;
    }();
    return scenarios;
}
