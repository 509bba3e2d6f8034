#pragma once
// The folder layering as data, and a check of a source tree against it.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

// Folder -> the folders its files may include, in table order.
struct LayerTable {
    std::vector<std::string> folders;                     // as listed
    std::map<std::string, std::set<std::string>> allowed;  // folder itself included
};

// Parses the table's text; a malformed line, a folder listed twice or an
// arrow to a folder not listed above it is an error, one line per fault.
LayerTable parseLayerTable(const std::string& text, std::vector<std::string>* errors);

// One include the table does not allow, or a build file that compiles a
// production source by hand.
struct LayerViolation {
    std::string file;  // relative to the root
    int line;
    std::string text;
};

// Every quoted #include of every .h/.cpp under the table's folders. Includes
// resolve against the including file's folder first, then the root.
std::vector<LayerViolation> checkIncludes(const std::filesystem::path& root, const LayerTable& table);

// CMakeLists.txt files under `folders` (tests, bench, fuzz) that name a .cpp
// file of a production folder: those must link the folder's target instead.
std::vector<LayerViolation> checkHandCompiledSources(const std::filesystem::path& root, const LayerTable& table,
                                                     const std::vector<std::string>& folders);
