// The folder tree's layers, checked against the table in layers.txt: every
// quoted include of every folder, and the build files of the tests,
// benchmarks and fuzzers. And the build against its includes: a folder that
// includes another's files links that folder's target, as the link graph the
// configure step wrote (cmake/LinkGraph.cmake) says.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tests/layering/include_rules.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The macro must expand to a string literal: the configure test below also joins it to
// neighbouring literals.
const fs::path kRoot = JELLY_SOURCE_DIR;

// A file that cannot be opened reads as an empty string, with no error. Tests on the real tree
// therefore need their own check that something was parsed.
std::string readAll(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Parse faults are recorded as non-fatal failures, so all of them show in one run and the test
// carries on with the rows that were kept.
LayerTable projectTable()
{
    std::vector<std::string> errors;
    LayerTable table = parseLayerTable(readAll(kRoot / "tests/layering/layers.txt"), &errors);
    for (const std::string& e : errors) {
        ADD_FAILURE() << "layers.txt " << e;
    }
    return table;
}

// Besides malformed lines, this fails the test for a link to a name the graph does not define,
// such as an imported target that slipped into the output.
LinkGraph graphFrom(const fs::path& file)
{
    std::vector<std::string> errors;
    LinkGraph graph = parseLinkGraph(readAll(file), &errors);
    for (const std::string& e : errors) {
        ADD_FAILURE() << file << " " << e;
    }
    return graph;
}

// One "file:line: text" per row, the form that many editors and terminals turn into a jump to the
// place.
std::string describe(const std::vector<LayerViolation>& violations)
{
    std::string out;
    for (const LayerViolation& v : violations) {
        out += v.file + ":" + std::to_string(v.line) + ": " + v.text + "\n";
    }
    return out;
}

void put(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // checker or CMake reads it. An existing file is overwritten.
    std::ofstream(path) << text;
}

TEST(Layering, EveryIncludePointsDownTheTable)
{
    const LayerTable table = projectTable();
    // An empty table has no folders to walk and would let the check below pass without reading a
    // file.
    ASSERT_FALSE(table.folders.empty());
    const std::vector<LayerViolation> violations = checkIncludes(kRoot, table);
    EXPECT_TRUE(violations.empty()) << "includes the layers do not allow:\n" << describe(violations);
}

// Sub-folders too: a new room of the host needs a row of its own.
TEST(Layering, EverySourceFolderHasARow)
{
    const LayerTable table = projectTable();
    for (const fs::directory_entry& entry : fs::directory_iterator(kRoot)) {
        const std::string name = entry.path().filename().string();
        // Only folders directly under the root are candidates; hidden ones and the named ones are
        // left out. The tests folder is exempt here, not in the include check, which follows the
        // table's rows.
        if (!entry.is_directory() || name[0] == '.' || name == "build" || name == "tests" || name == "docs" ||
            name == "scripts" || name == "out") {
            continue;
        }
        // A set, so a folder with many sources fails once and not once per file.
        std::set<std::string> unlisted;
        for (const fs::directory_entry& f : fs::recursive_directory_iterator(entry.path())) {
            const std::string extension = f.path().extension().string();
            const std::string file = fs::relative(f.path(), kRoot).generic_string();
            // Any row above the file is enough: with a row for host, a file in host/new would
            // count as held. A sub-folder is reported when neither it nor a folder above it has a
            // row.
            if ((extension == ".h" || extension == ".cpp") && owningFolder(table, file).empty()) {
                unlisted.insert(fs::path(file).parent_path().generic_string());
            }
        }
        for (const std::string& folder : unlisted) {
            ADD_FAILURE() << folder << "/ holds sources but no row of layers.txt holds it";
        }
    }
}

TEST(Layering, EveryIncludedFolderIsLinked)
{
    const LayerTable table = projectTable();
    const LinkGraph graph = graphFrom(JELLY_LINK_GRAPH);
    // Guards against an empty or unreadable graph, in which no file would belong to a build folder
    // and the check would pass by skipping them all.
    ASSERT_EQ(graph.targetsIn.count("host/abi"), 1u) << "the link graph names no target of host/abi";
    const std::vector<LayerViolation> violations = checkLinkedIncludes(kRoot, graph, table.folders);
    EXPECT_TRUE(violations.empty()) << "includes of folders whose target is not linked:\n" << describe(violations);
}

TEST(Layering, TestsBenchmarksAndFuzzersLinkTargetsInsteadOfCompilingSources)
{
    // The three folders play both parts: their build files are searched, and their own names are
    // taken out of the production folders. One that does not exist is skipped.
    const std::vector<LayerViolation> violations = checkHandCompiledSources(kRoot, projectTable(),
                                                                            {"tests", "bench", "fuzz"});
    EXPECT_TRUE(violations.empty()) << "production sources compiled by hand:\n" << describe(violations);
}

// The checker itself, on a small tree with one fault of each kind.
TEST(Layering, NamesTheFileAndLineOfEachFault)
{
    ScopedTempDir dir;
    const fs::path root = dir.path();
    std::vector<std::string> errors;
    // Each row may include itself and what it names, so low may not reach high.
    const LayerTable table = parseLayerTable("low:\nhigh: low\ntests: high low\n", &errors);
    ASSERT_TRUE(errors.empty());
    // "b.h" resolves beside a.h to low/b.h and is allowed; the angle-bracket include is not looked
    // at.
    put(root / "low/a.h", "#pragma once\n#include \"b.h\"\n#include <vector>\n");
    put(root / "low/b.h", "#pragma once\n");
    put(root / "low/c.cpp", "#include \"low/a.h\"\n\n#include \"high/h.h\"\n");
    put(root / "high/h.h", "#include \"low/a.h\"\n  #  include \"elsewhere/x.h\"\n");
    // Only the second line names a source of a production folder; t.cpp is local to the tests.
    put(root / "tests/CMakeLists.txt", "add_executable(t t.cpp)\nadd_executable(u ${PROJECT_SOURCE_DIR}/low/c.cpp)\n");

    const std::vector<LayerViolation> includes = checkIncludes(root, table);
    ASSERT_EQ(includes.size(), 2u) << describe(includes);
    std::vector<std::string> where;
    for (const LayerViolation& v : includes) {
        where.push_back(v.file + ":" + std::to_string(v.line));
    }
    // The checker reports in table order, low before high, while the expected list is
    // alphabetical.
    std::sort(where.begin(), where.end());
    EXPECT_EQ(where, (std::vector<std::string>{"high/h.h:2", "low/c.cpp:3"}));

    const std::vector<LayerViolation> built = checkHandCompiledSources(root, table, {"tests"});
    ASSERT_EQ(built.size(), 1u) << describe(built);
    EXPECT_EQ(built[0].file, "tests/CMakeLists.txt");
    EXPECT_EQ(built[0].line, 2);
}

TEST(Layering, TableRefusesAnArrowPointingUp)
{
    struct Case {
        const char* text;
        const char* fault;
    };
    // Each text must give exactly one error, which also shows that a fault does not set off
    // others: in the first, low keeps its row although its arrow is bad, and high is then
    // accepted.
    const Case cases[] = {
        {"low: high\nhigh:\n", "points to a folder not listed above it"},
        {"low:\nlow:\n", "listed twice"},
        {"low high\n", "expected"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        parseLayerTable(c.text, &errors);
        ASSERT_EQ(errors.size(), 1u) << c.text;
        EXPECT_NE(errors[0].find(c.fault), std::string::npos) << errors[0];
    }
}

// The link check on a small tree: an include reached only through another
// target's link, a header whose own target is not linked (only the library
// beside it), and one of two targets in a folder that links too little.
TEST(Layering, NamesEachIncludeOfAFolderItsTargetDoesNotLink)
{
    ScopedTempDir dir;
    const fs::path root = dir.path();
    put(root / "low/a.h", "#pragma once\n");
    put(root / "mid/m.h", "#pragma once\n#include \"low/a.h\"\n");
    put(root / "mid/m.cpp", "#include \"m.h\"\n#include \"low/a.h\"\n");
    put(root / "high/h.cpp", "#include \"mid/m.h\"\n#include \"low/a.h\"\n#include <vector>\n");
    put(root / "iface/observer.h", "#pragma once\n#include \"low/a.h\"\n");
    put(root / "iface/lib.cpp", "#include \"iface/observer.h\"\n");
    put(root / "user/u.cpp", "#include \"iface/observer.h\"\n");
    put(root / "user2/u.cpp", "#include \"iface/observer.h\"\n");
    put(root / "fz/one.cpp", "#include \"low/a.h\"\n");
    put(root / "fz/two.cpp", "#include \"low/a.h\"\n");
    std::vector<std::string> errors;
    // The link from lib to observer_headers comes before that target's own line, so this also
    // covers a forward reference. The targets user, user2 and low list no sources, so their files
    // fall back to every target of the folder.
    const LinkGraph graph = parseLinkGraph(
        "target low low\n"
        "target mid mid\nsource mid mid/m.cpp\nlink mid low\n"
        "target high high\nsource high high/h.cpp\nlink high mid\n"
        "target lib iface\nsource lib iface/lib.cpp\nlink lib observer_headers\n"
        "target observer_headers iface\nsource observer_headers iface/observer.h\nlink observer_headers low\n"
        "target user user\nlink user lib\n"
        "target user2 user2\nlink user2 observer_headers\n"
        "target one fz\nsource one fz/one.cpp\nlink one low\n"
        "target two fz\nsource two fz/two.cpp\n",
        &errors);
    // The message is evaluated only when the assertion fails, so errors[0] is not touched on an
    // empty vector.
    ASSERT_TRUE(errors.empty()) << errors[0];

    // Three faults are expected. high links mid but not low. user links lib, while observer.h is
    // listed by observer_headers alone. two shares a folder with one but has no link of its own.
    // mid/m.h passes because it takes its owner from mid/m.cpp, whose target links low.
    const std::vector<LayerViolation> violations = checkLinkedIncludes(
        root, graph, {"low", "mid", "high", "iface", "user", "user2", "fz"});
    std::vector<std::string> where;
    // Cutting at the two spaces and parenthesis drops the include's text and leaves the target
    // names to compare.
    for (const LayerViolation& v : violations) {
        where.push_back(v.file + ":" + std::to_string(v.line) + v.text.substr(v.text.find("  (")));
    }
    std::sort(where.begin(), where.end());
    EXPECT_EQ(where, (std::vector<std::string>{
                         "fz/two.cpp:1  (two does not link low)",
                         "high/h.cpp:2  (high does not link low)",
                         "user/u.cpp:1  (user does not link observer_headers)",
                     }))
        << describe(violations);
}

TEST(Layering, LinkGraphRefusesWhatItCannotRead)
{
    struct Case {
        const char* text;
        const char* fault;
    };
    // In the first two, a is defined and b is not, giving one error from the check made after
    // reading. The last two fail by shape: a link with a name missing, and an unknown first word.
    const Case cases[] = {
        {"target a a\nlink a b\n", "b is not a target of the graph"},
        {"target a a\nsource b b/x.cpp\n", "b is not a target of the graph"},
        {"target a a\ntarget a b\n", "defined twice"},
        {"target a a\nlink a\n", "expected"},
        {"needs a b\n", "expected"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        parseLinkGraph(c.text, &errors);
        ASSERT_EQ(errors.size(), 1u) << c.text;
        EXPECT_NE(errors[0].find(c.fault), std::string::npos) << errors[0];
    }
}

// The graph as cmake/LinkGraph.cmake writes it, from a real configure of a
// small project: aliases resolved, a static library's wrapped private
// dependency, a link made from another folder, imported targets, system
// libraries and custom targets left out.
TEST(Layering, ConfigureWritesTheDirectLinksOfEachTarget)
{
    ScopedTempDir dir;
    const fs::path source = fs::path(dir.path()) / "src";
    // The graph is written last, once both sub-folders have defined their targets and tool has
    // received its second link from this top file.
    put(source / "CMakeLists.txt", "cmake_minimum_required(VERSION 3.25)\n"
                                   "project(fixture LANGUAGES CXX)\n"
                                   "add_library(ext::thing INTERFACE IMPORTED)\n"
                                   "add_subdirectory(low)\n"
                                   "add_subdirectory(high)\n"
                                   "target_link_libraries(tool PRIVATE fx::low)\n"
                                   "include(" JELLY_SOURCE_DIR "/cmake/LinkGraph.cmake)\n"
                                   "jelly_write_link_graph(${PROJECT_BINARY_DIR}/graph.txt)\n");
    // Neither dependency of low is a target defined in the fixture's folders, so low should end up
    // with no link entry at all.
    put(source / "low/CMakeLists.txt", "add_library(low STATIC low.cpp)\n"
                                       "add_library(fx::low ALIAS low)\n"
                                       "target_link_libraries(low PRIVATE ext::thing m)\n");
    put(source / "low/low.cpp", "int low() { return 1; }\n");
    // For a static library CMake records a private dependency wrapped in a generator expression,
    // and here it also goes through the alias; the graph must still say plain low.
    put(source / "high/CMakeLists.txt", "add_library(high STATIC high.cpp)\n"
                                        "target_link_libraries(high PRIVATE fx::low)\n"
                                        "add_executable(tool tool.cpp)\n"
                                        "target_link_libraries(tool PRIVATE high)\n"
                                        "add_custom_target(tools)\n");
    // The sources are never built, but CMake stops with an error when a file listed by a target is
    // missing.
    put(source / "high/high.cpp", "int high() { return 2; }\n");
    put(source / "high/tool.cpp", "int main() {}\n");

    const fs::path build = fs::path(dir.path()) / "build";
    // Paths are quoted in case the temporary folder has spaces in its name. Both output streams go
    // to a log, which the assertion below prints when the configure step fails.
    const std::string command = std::string("\"") + CMAKE_COMMAND + "\" -S \"" + source.string() + "\" -B \"" +
                                build.string() + "\" >\"" + (fs::path(dir.path()) / "configure.log").string() +
                                "\" 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readAll(fs::path(dir.path()) / "configure.log");

    const LinkGraph graph = graphFrom(build / "graph.txt");
    // Comparing the whole map also proves what is absent: the alias, the imported library and the
    // custom target tools.
    EXPECT_EQ(graph.folderOf, (std::map<std::string, std::string>{{"low", "low"}, {"high", "high"}, {"tool", "high"}}));
    EXPECT_EQ(graph.links.count("low"), 0u);
    EXPECT_EQ(graph.links.at("high"), (std::set<std::string>{"low"}));
    // high comes from the target's own folder and low from the top file, by way of the alias.
    EXPECT_EQ(graph.links.at("tool"), (std::set<std::string>{"high", "low"}));
    // Source names must be relative to the project root, since the include checker looks files up
    // under that form.
    EXPECT_EQ(graph.listedBy.at("high/tool.cpp"), (std::set<std::string>{"tool"}));
    EXPECT_EQ(graph.listedBy.at("low/low.cpp"), (std::set<std::string>{"low"}));
}

}  // namespace
