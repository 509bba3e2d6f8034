#pragma once
// The sessions the fault sweep runs modeler-host through, each in a folder
// of its own: what is there before the run, how the host is started, and
// which of the files are the user's and which the run's outputs.

#include <map>
#include <string>
#include <vector>

// Relative path inside a run's folder -> the file's bytes.
using FileTree = std::map<std::string, std::string>;

struct FaultScenario {
    std::string name;
    FileTree before;                     // the user's files, made before the run
    std::vector<std::string> arguments;  // the host's, run from the run's folder
    std::vector<std::string> fileLines;  // the paths the session's `file` lines write
    std::vector<std::string> outputs;    // as given on the command line; a folder holds frames
    bool rejected = false;               // the session is refused: nothing may change
    std::string plugin;                  // the plug-in, when not the one built with the host
};

// Where the plug-in keeps its waypoints, relative to the run's folder.
inline constexpr char kWaypointPath[] = "work/temp.txt";

// Saves into a hand-written "temp.txt"; `file` lines and then a panel
// rejection; `file` lines and then a run with every output.
const std::vector<FaultScenario>& faultScenarios();
