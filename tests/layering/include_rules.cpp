#include "tests/layering/include_rules.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) {
        out.push_back(w);
    }
    return out;
}

// The table's folder that holds `relative` (longest match), or "".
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

}  // namespace

LayerTable parseLayerTable(const std::string& text, std::vector<std::string>* errors)
{
    LayerTable table;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const std::string content = line.substr(0, line.find('#'));
        if (words(content).empty()) {
            continue;
        }
        const auto colon = content.find(':');
        const std::vector<std::string> head = words(content.substr(0, colon));
        if (colon == std::string::npos || head.size() != 1) {
            errors->push_back("line " + std::to_string(number) + ": expected 'folder: folders...'");
            continue;
        }
        const std::string& folder = head[0];
        if (table.allowed.count(folder) != 0) {
            errors->push_back("line " + std::to_string(number) + ": " + folder + " listed twice");
            continue;
        }
        std::set<std::string> allowed{folder};
        for (const std::string& target : words(content.substr(colon + 1))) {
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
    static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<LayerViolation> violations;
    for (const std::string& folder : table.folders) {
        if (!fs::is_directory(root / folder)) {
            continue;
        }
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) {
                continue;
            }
            const std::string file = fs::relative(entry.path(), root).generic_string();
            const std::string owner = owningFolder(table, file);
            if (owner != folder) {
                continue;  // a sub-folder with a row of its own is checked under it
            }
            std::ifstream in(entry.path());
            int number = 0;
            for (std::string line; std::getline(in, line);) {
                ++number;
                std::smatch match;
                if (!std::regex_search(line, match, include)) {
                    continue;
                }
                const fs::path beside = entry.path().parent_path() / match[1].str();
                const std::string target = fs::exists(beside)
                                               ? fs::relative(beside, root).lexically_normal().generic_string()
                                               : fs::path(match[1].str()).lexically_normal().generic_string();
                const std::string targetFolder = owningFolder(table, target);
                if (targetFolder.empty() || table.allowed.at(owner).count(targetFolder) == 0) {
                    violations.push_back({file, number, line});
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
                    const bool isProduction = std::find(folders.begin(), folders.end(), production) == folders.end();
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
