#pragma once
// The folder layering as data, and a check of a source tree against it.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

// Folder -> the folders its files may include, in table order.
struct LayerTable {
    std::vector<std::string> folders;                      // as listed
    std::map<std::string, std::set<std::string>> allowed;  // folder itself included
};

// The table's folder that holds `relative` (the longest that does), or "".
std::string owningFolder(const LayerTable& table, const std::string& relative);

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

// The build's link graph as the top-level CMakeLists.txt writes it
// (cmake/LinkGraph.cmake): the project's targets, the folder each is defined
// in, the sources each lists and the targets each links directly.
struct LinkGraph {
    std::map<std::string, std::string> folderOf;             // target -> folder
    std::map<std::string, std::set<std::string>> targetsIn;  // folder -> targets
    std::map<std::string, std::set<std::string>> listedBy;   // source file -> targets
    std::map<std::string, std::set<std::string>> links;      // target -> direct dependencies
};

// Parses the graph's text; a malformed line or one naming an undefined
// target is an error, one line per fault.
LinkGraph parseLinkGraph(const std::string& text, std::vector<std::string>* errors);

// Every quoted #include in a file under `folders` of a file in another
// folder that defines targets, where the including target does not link a
// target of that folder directly. A file belongs to the targets listing it
// as a source, else (a header) to those listing its .cpp, else to every
// target of its folder: each target the including file belongs to must link
// one the included file belongs to.
std::vector<LayerViolation> checkLinkedIncludes(const std::filesystem::path& root, const LinkGraph& graph,
                                                const std::vector<std::string>& folders);

// CMakeLists.txt files under `folders` (tests, bench, fuzz) that name a .cpp
// file of a production folder: those must link the folder's target instead.
std::vector<LayerViolation> checkHandCompiledSources(const std::filesystem::path& root, const LayerTable& table,
                                                     const std::vector<std::string>& folders);
