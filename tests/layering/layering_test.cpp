// The folder tree's layers, checked against the table in layers.txt: every
// quoted include of every folder, and the build files of the tests,
// benchmarks and fuzzers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/layering/include_rules.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = JELLY_SOURCE_DIR;

std::string readAll(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

LayerTable projectTable()
{
    std::vector<std::string> errors;
    LayerTable table = parseLayerTable(readAll(kRoot / "tests/layering/layers.txt"), &errors);
    for (const std::string& e : errors) {
        ADD_FAILURE() << "layers.txt " << e;
    }
    return table;
}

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
    std::ofstream(path) << text;
}

TEST(Layering, EveryIncludePointsDownTheTable)
{
    const LayerTable table = projectTable();
    ASSERT_FALSE(table.folders.empty());
    const std::vector<LayerViolation> violations = checkIncludes(kRoot, table);
    EXPECT_TRUE(violations.empty()) << "includes the layers do not allow:\n" << describe(violations);
}

TEST(Layering, EverySourceFolderHasARow)
{
    const LayerTable table = projectTable();
    for (const fs::directory_entry& entry : fs::directory_iterator(kRoot)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_directory() || name[0] == '.' || name == "build" || name == "tests" || name == "docs" ||
            name == "scripts" || name == "out") {
            continue;
        }
        bool holdsSources = false;
        for (const fs::directory_entry& f : fs::recursive_directory_iterator(entry.path())) {
            const std::string extension = f.path().extension().string();
            holdsSources = holdsSources || extension == ".h" || extension == ".cpp";
        }
        if (holdsSources) {
            EXPECT_EQ(table.allowed.count(name), 1u) << name << "/ holds sources but has no row in layers.txt";
        }
    }
}

TEST(Layering, TestsBenchmarksAndFuzzersLinkTargetsInsteadOfCompilingSources)
{
    const std::vector<LayerViolation> violations =
        checkHandCompiledSources(kRoot, projectTable(), {"tests", "bench", "fuzz"});
    EXPECT_TRUE(violations.empty()) << "production sources compiled by hand:\n" << describe(violations);
}

// The checker itself, on a small tree with one fault of each kind.
TEST(Layering, NamesTheFileAndLineOfEachFault)
{
    ScopedTempDir dir;
    const fs::path root = dir.path();
    std::vector<std::string> errors;
    const LayerTable table = parseLayerTable("low:\nhigh: low\ntests: high low\n", &errors);
    ASSERT_TRUE(errors.empty());
    put(root / "low/a.h", "#pragma once\n#include \"b.h\"\n#include <vector>\n");
    put(root / "low/b.h", "#pragma once\n");
    put(root / "low/c.cpp", "#include \"low/a.h\"\n\n#include \"high/h.h\"\n");
    put(root / "high/h.h", "#include \"low/a.h\"\n  #  include \"elsewhere/x.h\"\n");
    put(root / "tests/CMakeLists.txt", "add_executable(t t.cpp)\nadd_executable(u ${PROJECT_SOURCE_DIR}/low/c.cpp)\n");

    const std::vector<LayerViolation> includes = checkIncludes(root, table);
    ASSERT_EQ(includes.size(), 2u) << describe(includes);
    std::vector<std::string> where;
    for (const LayerViolation& v : includes) {
        where.push_back(v.file + ":" + std::to_string(v.line));
    }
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

}  // namespace
