#include "tests/faults/fault_invariants.h"

#include <cctype>
#include <cstring>
#include <optional>

namespace {

// Keeps a missing file (nullopt) apart from an empty one (""), so comparing two results also
// notices a file that was deleted or created empty.
std::optional<std::string> fileIn(const FileTree& files, const std::string& path)
{
    const auto it = files.find(path);
    return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
}

// An output as a whole: a file's bytes, or a folder's files with their names.
std::optional<std::string> outputIn(const FileTree& files, const std::string& output)
{
    if (const auto file = fileIn(files, output)) {
        return file;
    }
    std::string folder;
    bool any = false;
    for (auto it = files.lower_bound(output + "/"); it != files.end() && it->first.rfind(output + "/", 0) == 0; ++it) {
        folder += it->first + '\0' + it->second + '\0';
        any = true;
    }
    return any ? std::optional<std::string>(folder) : std::nullopt;
}

bool contains(const std::vector<std::string>& list, const std::string& item)
{
    for (const std::string& s : list) {
        if (s == item) {
            return true;
        }
    }
    return false;
}

std::string sizeOf(const std::optional<std::string>& bytes)
{
    return bytes ? std::to_string(bytes->size()) + " bytes" : "missing";
}

// The records a save appends ("%f %f %f\n "), in the order they stand in text.
std::vector<std::string> recordsIn(const std::string& text)
{
    // For "1 2 3\n 4 5 6\n 7 8" the result is "1 2 3\n " and "4 5 6\n "; the tail "7 8" has no
    // line end and is dropped.
    std::vector<std::string> records;
    std::size_t start = 0;
    while (start < text.size()) {
        while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) {
            ++start;
        }
        const std::size_t end = text.find("\n ", start);
        if (start >= text.size() || end == std::string::npos) {
            break;
        }
        // The closing "\n " stays in the record, so a record that was cut short before it does not
        // match later.
        records.push_back(text.substr(start, end + 2 - start));
        start = end + 2;
    }
    return records;
}

// Whether `text` is one of `bases` followed by records from `expected`, each
// whole, in their order, any of them missing. A line end goes between a base
// that does not end in whitespace and the first record, and may go before any.
bool wholeRecordsAfter(const std::vector<std::string>& bases, const std::vector<std::string>& expected,
                       const std::string& text)
{
    for (const std::string& base : bases) {
        if (text.compare(0, base.size(), base) != 0) {
            continue;
        }
        std::size_t at = base.size();
        const bool needsLineEnd = !base.empty() && !std::isspace(static_cast<unsigned char>(base.back())) &&
                                  at < text.size();
        if (needsLineEnd && text[at] != '\n') {
            continue;
        }
        std::size_t next = 0;
        bool whole = true;
        while (at < text.size() && whole) {
            at += text[at] == '\n' ? 1 : 0;
            std::size_t j = next;
            while (j < expected.size() && text.compare(at, expected[j].size(), expected[j]) != 0) {
                ++j;
            }
            whole = j < expected.size();
            if (whole) {
                at += expected[j].size();
                next = j + 1;
            }
        }
        if (whole) {
            return true;
        }
    }
    return false;
}

bool names(const std::string& errors, const std::string& output) { return errors.find(output) != std::string::npos; }

}  // namespace

const char* invariantName(Invariant invariant)
{
    switch (invariant) {
    case Invariant::EndsWithAStatus: return "ends with an exit status (no signal, no hang)";
    case Invariant::UserFilesKept: return "the user's files as they were or as the session asked";
    case Invariant::WaypointRecordsWhole: return "temp.txt holds whole records in order";
    case Invariant::SuccessMeansComplete: return "exit 0: outputs identical to the clean run";
    case Invariant::FailureNamesOutputs: return "exit non-zero: every incomplete output named";
    case Invariant::TransientLosesNothing: return "a transient error loses nothing";
    }
    return "?";
}

bool namedAsNotPutBack(const std::string& errors, const std::string& path)
{
    // The slash before the path ties it to a whole file name: a message about "mytemp.txt" does
    // not count for "temp.txt". These phrases must stay in step with the host's wording.
    return errors.find("/" + path + " again: ") != std::string::npos ||
           errors.find("/" + path + " back as it was") != std::string::npos;
}

std::vector<BrokenInvariant> checkInvariants(const FaultScenario& scenario, const InjectedFault& fault,
                                             const HostRun& clean, const HostRun& run)
{
    std::vector<BrokenInvariant> broken;
    const auto breaks = [&](Invariant invariant, const std::string& detail) { broken.push_back({invariant, detail}); };

    // A crash the host cannot prevent (a plug-in's thread, a library out of
    // address space) must still be named by a line of the host's own.
    const bool namedCrash = fault.hostile() && !run.hung && run.errors.find("crashed") != std::string::npos;
    if (run.stoppedAfterHang && run.errors.find("ended at once") == std::string::npos) {
        breaks(Invariant::EndsWithAStatus, "hung, and a second SIGTERM did not end it at once with a line");
    }
    if (!run.exited && !namedCrash) {
        breaks(Invariant::EndsWithAStatus, run.hung ? "hung" : "killed by signal " + std::to_string(run.status));
    }

    // The user's files: those there before and those the session's file
    // lines name; temp.txt is judged by its records where the run saves.
    // Only the real plug-in saves waypoints.
    const bool saves = !scenario.rejected && scenario.plugin.empty();
    std::vector<std::string> userFiles = scenario.fileLines;
    for (const auto& [path, bytes] : scenario.before) {
        if (!contains(userFiles, path)) {
            userFiles.push_back(path);
        }
    }
    for (const std::string& path : userFiles) {
        if (saves && path == kWaypointPath) {
            continue;
        }
        const std::optional<std::string> now = fileIn(run.files, path);
        const std::optional<std::string> was = fileIn(scenario.before, path);
        const bool asked = contains(scenario.fileLines, path) && !scenario.rejected && now == fileIn(clean.files, path);
        // A fault that lasts on the very call that undoes the change leaves
        // the host no other way than to say so.
        const bool named = fault.repeats && path == fault.path && namedAsNotPutBack(run.errors, path);
        if (now != was && !asked && !named) {
            breaks(Invariant::UserFilesKept, path + ": " + sizeOf(now) + ", was " + sizeOf(was));
        }
    }

    if (saves) {
        const std::string cleanText = fileIn(clean.files, kWaypointPath).value_or("");
        std::vector<std::string> bases;
        if (const auto was = fileIn(scenario.before, kWaypointPath)) {
            bases.push_back(*was);
        }
        std::string asked;  // what the file lines made it, before any save
        if (contains(scenario.fileLines, kWaypointPath)) {
            bases.push_back(asked);
        }
        const std::string& cleanBase = contains(scenario.fileLines, kWaypointPath) ? asked : bases.front();
        const std::vector<std::string> expected = recordsIn(cleanText.substr(cleanBase.size()));
        const std::optional<std::string> now = fileIn(run.files, kWaypointPath);
        const bool absentAsBefore = !now && !fileIn(scenario.before, kWaypointPath);
        if (!absentAsBefore && !wholeRecordsAfter(bases, expected, now.value_or(""))) {
            breaks(Invariant::WaypointRecordsWhole, "\"" + now.value_or("") + "\"");
        }
    }

    for (const std::string& output : scenario.outputs) {
        const std::optional<std::string> want = outputIn(clean.files, output);
        const std::optional<std::string> got = outputIn(run.files, output);
        if (run.exited && run.status == 0 && got != want) {
            breaks(Invariant::SuccessMeansComplete, output + ": " + sizeOf(got) + ", the clean run's " + sizeOf(want));
        }
        if ((!run.exited || run.status != 0) && got && got != want && !names(run.errors, output)) {
            breaks(Invariant::FailureNamesOutputs, output + " left at " + sizeOf(got) + " and not named");
        }
    }

    if (fault.transient() && (!run.exited || run.status != clean.status || run.files != clean.files)) {
        std::string what = "exit " + std::to_string(run.status) + " (clean " + std::to_string(clean.status) + ")";
        for (const auto& [path, bytes] : clean.files) {
            if (fileIn(run.files, path) != bytes) {
                what += ", " + path + " differs";
                break;
            }
        }
        breaks(Invariant::TransientLosesNothing, what);
    }
    return broken;
}
