/*
 * Parses a folder table and a link graph from text and holds a source tree against them, returning
 * the mismatches as violations. The parsers append faults to the caller's list and still return
 * what they could read, so that list is to be looked at before the result is used. The include
 * checks then extract quoted includes as root-relative paths and map both ends to folders by
 * longest matching prefix. The table check asks whether that folder is allowed; the link check
 * narrows folders to targets and asks for a direct link. The scan of build files matches raw lines
 * against the table's folder names.
 */
#include "tests/layering/include_rules.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Splits on runs of whitespace, so a blank text gives an empty vector and no element is ever
// empty; both parsers rely on this to skip blank lines and to count fields.
std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) {
        out.push_back(w);
    }
    return out;
}

// The folder of `graph` that holds `relative` (longest match), or "".
std::string buildFolder(const LinkGraph& graph, const std::string& relative)
{
    std::string best;
    for (const auto& [folder, targets] : graph.targetsIn) {
        // The slash is part of the comparison, so folder "low" does not claim "lower/x.h". Targets
        // defined in the top folder are passed over, since "" doubles as the answer for no folder.
        if (!folder.empty() && relative.compare(0, folder.size() + 1, folder + "/") == 0 &&
            folder.size() > best.size()) {
            best = folder;
        }
    }
    return best;
}

// The .h and .cpp files under root/folder, relative to the root.
std::vector<std::string> sourceFiles(const fs::path& root, const std::string& folder)
{
    std::vector<std::string> files;
    if (!fs::is_directory(root / folder)) {
        return files;
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp")) {
            // Generic form keeps forward slashes on every platform, which the prefix comparisons
            // and the graph's file names need.
            files.push_back(fs::relative(entry.path(), root).generic_string());
        }
    }
    // Directory iteration has no specified order; sorting makes the report the same from run to
    // run.
    std::sort(files.begin(), files.end());
    return files;
}

struct Include {
    int line;
    std::string text;
    std::string target;  // relative to the root
};

// The quoted includes of root/file, each resolved against the file's folder
// first, then the root.
std::vector<Include> quotedIncludes(const fs::path& root, const std::string& file)
{
    // The backslash before the last quote is needed: a bare )" there would end the raw string
    // early. Matching is by line of text, so an include inside an inactive #if counts too.
    static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<Include> includes;
    std::ifstream in(root / file);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::smatch match;
        if (!std::regex_search(line, match, include)) {
            continue;
        }
        const fs::path beside = (root / file).parent_path() / match[1].str();
        // An include found in neither place is kept as if it were relative to the root, so a
        // missing file still reaches the checks under its written name. Normalising folds dots:
        // "low/../high/h.h" becomes "high/h.h", which then gets the folder high and not low.
        const std::string target = fs::exists(beside) ? fs::relative(beside, root).lexically_normal().generic_string()
                                                      : fs::path(match[1].str()).lexically_normal().generic_string();
        includes.push_back({number, line, target});
    }
    return includes;
}

// The targets that `file` belongs to: those listing it, else (a header) those
// listing its .cpp, else every target of its folder.
std::set<std::string> owningTargets(const LinkGraph& graph, const std::string& file, const std::string& folder)
{
    // For a .cpp file both candidates are the same name, so the second pass changes nothing. For
    // mid/m.h listed nowhere, the second pass finds the owners of mid/m.cpp.
    for (const std::string& listedFile : {file, fs::path(file).replace_extension(".cpp").generic_string()}) {
        std::set<std::string> owners;
        const auto listed = graph.listedBy.find(listedFile);
        if (listed != graph.listedBy.end()) {
            for (const std::string& target : listed->second) {
                // A target of another folder that lists this file does not own it here. The lookup
                // throws when a source line named an undefined target, so the graph must have
                // parsed without errors.
                if (graph.folderOf.at(target) == folder) {
                    owners.insert(target);
                }
            }
        }
        if (!owners.empty()) {
            return owners;
        }
    }
    // The folder must be a key of targetsIn, which holds for a non-empty result of buildFolder.
    return graph.targetsIn.at(folder);
}

}  // namespace

// With rows host and host/abi, "host/abi/x.h" belongs to host/abi, whichever row comes first.
std::string owningFolder(const LayerTable& table, const std::string& relative)
{
    std::string best;
    for (const std::string& folder : table.folders) {
        if (relative.compare(0, folder.size() + 1, folder + "/") == 0 && folder.size() > best.size()) {
            best = folder;
        }
    }
    return best;
}

LayerTable parseLayerTable(const std::string& text, std::vector<std::string>* errors)
{
    LayerTable table;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // Without a '#', find gives npos and substr takes the whole line.
        const std::string content = line.substr(0, line.find('#'));
        if (words(content).empty()) {
            continue;
        }
        const auto colon = content.find(':');
        const std::vector<std::string> head = words(content.substr(0, colon));
        // Exactly one word must stand before the colon, so "low high", ": low" and "a b: low" all
        // fail here.
        if (colon == std::string::npos || head.size() != 1) {
            errors->push_back("line " + std::to_string(number) + ": expected 'folder: folders...'");
            continue;
        }
        const std::string& folder = head[0];
        // The first row of a folder stands; the repeated one is reported and dropped.
        if (table.allowed.count(folder) != 0) {
            errors->push_back("line " + std::to_string(number) + ": " + folder + " listed twice");
            continue;
        }
        std::set<std::string> allowed{folder};
        for (const std::string& target : words(content.substr(colon + 1))) {
            // Looking only at rows already stored is what keeps the layers free of cycles. The
            // folder itself is not stored yet, so a row naming itself is a fault too; its own
            // files are allowed without that. A bad arrow is reported, but the row is still kept,
            // so later rows that name this folder raise no further errors.
            if (table.allowed.count(target) == 0) {
                errors->push_back("line " + std::to_string(number) + ": " + folder + " -> " + target +
                                  " points to a folder not listed above it");
            }
            allowed.insert(target);
        }
        table.folders.push_back(folder);
        table.allowed[folder] = allowed;
    }
    return table;
}

std::vector<LayerViolation> checkIncludes(const fs::path& root, const LayerTable& table)
{
    std::vector<LayerViolation> violations;
    for (const std::string& folder : table.folders) {
        for (const std::string& file : sourceFiles(root, folder)) {
            const std::string owner = owningFolder(table, file);
            if (owner != folder) {
                continue;  // a sub-folder with a row of its own is checked under it
            }
            for (const Include& include : quotedIncludes(root, file)) {
                const std::string targetFolder = owningFolder(table, include.target);
                // An include that no row holds is a violation as well, so a quoted include of an
                // outside library is reported.
                if (targetFolder.empty() || table.allowed.at(owner).count(targetFolder) == 0) {
                    violations.push_back({file, include.line, include.text});
                }
            }
        }
    }
    return violations;
}

LinkGraph parseLinkGraph(const std::string& text, std::vector<std::string>* errors)
{
    LinkGraph graph;
    // Checked after the last line is read, because a link may name a target defined further down.
    // These errors therefore follow the others and are not in line order.
    std::vector<std::pair<int, std::string>> named;  // line, a target a source or link line names
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const std::vector<std::string> w = words(line);
        if (w.empty()) {
            continue;
        }
        // The top folder is written as nothing: "target <name> ".
        if (w[0] == "target" && (w.size() == 2 || w.size() == 3)) {
            const std::string folder = w.size() == 3 ? w[2] : "";
            if (!graph.folderOf.emplace(w[1], folder).second) {
                errors->push_back("line " + std::to_string(number) + ": target " + w[1] + " defined twice");
            }
            graph.targetsIn[folder].insert(w[1]);
        } else if (w[0] == "source" && w.size() == 3) {
            graph.listedBy[w[2]].insert(w[1]);
            named.emplace_back(number, w[1]);
        } else if (w[0] == "link" && w.size() == 3) {
            graph.links[w[1]].insert(w[2]);
            named.emplace_back(number, w[1]);
            named.emplace_back(number, w[2]);
        } else {
            errors->push_back("line " + std::to_string(number) +
                              ": expected 'target <name> <folder>', "
                              "'source <name> <file>' or 'link <name> <dependency>'");
        }
    }
    for (const auto& [line, target] : named) {
        if (graph.folderOf.count(target) == 0) {
            errors->push_back("line " + std::to_string(line) + ": " + target + " is not a target of the graph");
        }
    }
    return graph;
}

std::vector<LayerViolation> checkLinkedIncludes(const fs::path& root, const LinkGraph& graph,
                                                const std::vector<std::string>& folders)
{
    static const std::set<std::string> kNone;
    std::vector<LayerViolation> violations;
    for (const std::string& folder : folders) {
        for (const std::string& file : sourceFiles(root, folder)) {
            // Chosen from the graph rather than from the folder being walked: a file in a
            // sub-folder without targets falls to the nearest folder above that defines some.
            const std::string from = buildFolder(graph, file);
            if (from.empty()) {
                continue;  // no target is built here
            }
            const std::set<std::string> includers = owningTargets(graph, file, from);
            for (const Include& include : quotedIncludes(root, file)) {
                const std::string to = buildFolder(graph, include.target);
                if (to.empty() || to == from) {
                    continue;
                }
                const std::set<std::string> providers = owningTargets(graph, include.target, to);
                for (const std::string& includer : includers) {
                    const auto linked = graph.links.find(includer);
                    // The shared empty set gives a target without link lines something to refer
                    // to, so no set is copied.
                    const std::set<std::string>& links = linked == graph.links.end() ? kNone : linked->second;
                    // One direct link to any provider is enough, but links are not followed
                    // further: high linking mid, and mid linking low, does not let high include
                    // from low.
                    const bool linksOne = std::any_of(providers.begin(), providers.end(),
                                                      [&](const std::string& p) { return links.count(p) != 0; });
                    if (!linksOne) {
                        std::string wanted;
                        for (const std::string& p : providers) {
                            wanted += (wanted.empty() ? "" : " or ") + p;
                        }
                        violations.push_back(
                            {file, include.line, include.text + "  (" + includer + " does not link " + wanted + ")"});
                    }
                }
            }
        }
    }
    return violations;
}

std::vector<LayerViolation> checkHandCompiledSources(const fs::path& root, const LayerTable& table,
                                                     const std::vector<std::string>& folders)
{
    std::vector<LayerViolation> violations;
    for (const std::string& folder : folders) {
        if (!fs::is_directory(root / folder)) {
            continue;
        }
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder)) {
            if (!entry.is_regular_file() || entry.path().filename() != "CMakeLists.txt") {
                continue;
            }
            std::ifstream in(entry.path());
            int number = 0;
            for (std::string line; std::getline(in, line);) {
                ++number;
                for (const std::string& production : table.folders) {
                    // Production means a row of the table whose exact name is not among the
                    // folders being scanned.
                    const bool isProduction = std::find(folders.begin(), folders.end(), production) == folders.end();
                    // The character before the name keeps "slow/c.cpp" from matching low, while
                    // "${PROJECT_SOURCE_DIR}/low/c.cpp" matches through its slash. The path stops
                    // at a space, quote or closing parenthesis. A line naming sources of two
                    // production folders is reported once for each.
                    const std::regex named("(^|[/\\s\"}])" + production + R"(/[^\s")]*\.cpp)");
                    if (isProduction && std::regex_search(line, named)) {
                        violations.push_back({fs::relative(entry.path(), root).generic_string(), number, line});
                    }
                }
            }
        }
    }
    return violations;
}
