#include "host/abi/plugin_loader.h"

#include <gtest/gtest.h>

#include <string>

#include "host/abi/modeler_library.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kPlugins = TEST_PLUGIN_DIR;

TEST(PluginLoader, NamesTheMissingEntryPoint)
{
    std::string error;
    const auto plugin = LoadedPlugin::load(kPlugins + "/libmissing_entry_plugin.so", &error);
    EXPECT_EQ(plugin, nullptr);
    EXPECT_NE(error.find("libmissing_entry_plugin.so"), std::string::npos) << error;
    EXPECT_NE(error.find("missing entry point \"redraw_driver\""), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
}

TEST(PluginLoader, SaysWhenTheFileIsMissingOrNoLibrary)
{
    std::string error;
    EXPECT_EQ(LoadedPlugin::load(kPlugins + "/libnot_there.so", &error), nullptr);
    EXPECT_NE(error.find("libnot_there.so: no such file"), std::string::npos) << error;

    // A text file exists, so the "no such file" answer no longer fits and the message must come
    // from the load itself. The check ends at the colon and leaves open the reason that follows.
    ScopedTempDir dir{ScopedTempDir::Enter::No};
    writeTextFile(dir.file("text.so"), "this is not a shared library\n");
    EXPECT_EQ(LoadedPlugin::load(dir.file("text.so"), &error), nullptr);
    EXPECT_NE(error.find("text.so: cannot load:"), std::string::npos) << error;
}

TEST(PluginLoader, ResolvesAllFiveEntryPointsOfAPluginWithNoDrawing)
{
    std::string error;
    const auto plugin = LoadedPlugin::load(kPlugins + "/libreserved_callback_plugin.so", &error);
    ASSERT_NE(plugin, nullptr) << error;
    const PluginEntryPoints& e = plugin->entryPoints();
    EXPECT_NE(e.patchControl, nullptr);
    EXPECT_NE(e.getExportModelName, nullptr);
    EXPECT_NE(e.assignID, nullptr);
    EXPECT_NE(e.init, nullptr);
    EXPECT_NE(e.redrawDriver, nullptr);
    // Zero-filled, so the string comparison below finds a terminator even if the plug-in writes
    // just the letter.
    char name[8] = {};
    e.getExportModelName(name);
    EXPECT_STREQ(name, "x");
}

// The probe plug-in leaves its drawing calls for the host's drawing library
// to resolve: refused, naming a primitive, until that library is loaded.
TEST(PluginLoader, BindsDrawingCallsToTheDrawingLibraryLoadedFirst)
{
    std::string error;
    EXPECT_EQ(LoadedPlugin::load(kPlugins + "/libprobe_plugin.so", &error), nullptr);
    EXPECT_NE(error.find("undefined symbol"), std::string::npos) << error;

    // Declared before the plug-in on purpose: locals are destroyed in reverse order, so the
    // plug-in object goes before the library object whose symbols it needs.
    const auto modeler = ModelerLibrary::load(MODELER_LIBRARY, &error);
    ASSERT_NE(modeler, nullptr) << error;
    const auto plugin = LoadedPlugin::load(kPlugins + "/libprobe_plugin.so", &error);
    EXPECT_NE(plugin, nullptr) << error;
}

// The rule, for hosts this one is not: before 1.0 each minor version is a
// boundary of its own; from 1.0 a host runs plug-ins of its major version
// built for its minor version or an earlier one.
TEST(BoundaryVersion, AHostSpeaksItsMajorVersionAndBefore1_0OnlyItsMinor)
{
    const struct {
        BoundaryVersion host, plugin;
        bool speaks;
    } cases[] = {
        {{0, 5}, {0, 5}, true},  {{0, 5}, {0, 4}, false}, {{0, 5}, {0, 6}, false}, {{0, 5}, {1, 5}, false},
        {{1, 2}, {1, 0}, true},  {{1, 2}, {1, 2}, true},  {{1, 2}, {1, 3}, false}, {{1, 2}, {2, 0}, false},
        {{2, 0}, {1, 9}, false}, {{1, 0}, {0, 9}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(speaks(c.host, c.plugin), c.speaks) << "host " << c.host.major << "." << c.host.minor << ", plug-in "
                                                      << c.plugin.major << "." << c.plugin.minor;
    }
}

TEST(ModelerLibrary, SaysWhichLibraryCannotBeLoaded)
{
    std::string error;
    EXPECT_EQ(ModelerLibrary::load("/nowhere/libmodeler.so", &error), nullptr);
    EXPECT_EQ(error, "drawing library /nowhere/libmodeler.so: no such file");
    // A library without the primitives (a plug-in, say) is named as such.
    EXPECT_EQ(ModelerLibrary::load(kPlugins + "/libreserved_callback_plugin.so", &error), nullptr);
    EXPECT_NE(error.find("missing \"box\""), std::string::npos) << error;
}

}  // namespace

namespace {

std::string hostVersion()
{
    return std::to_string(kHostBoundaryVersion.major) + "." + std::to_string(kHostBoundaryVersion.minor);
}

}  // namespace

// Real libraries, one for each way of declaring a version or none. Last in
// the file: they load the drawing library, which stays loaded, and the test
// above of a plug-in refused without it must run before (ctest runs each
// test in a process of its own in any case).
TEST(PluginLoader, ReadsTheDeclaredBoundaryVersionAndRefusesOneItDoesNotSpeak)
{
    std::string error;
    const auto modeler = ModelerLibrary::load(MODELER_LIBRARY, &error);
    ASSERT_NE(modeler, nullptr) << error;
    const std::string fixtures = VALIDATOR_FIXTURE_DIR;
    const std::string refused = ", which this host (boundary " + hostVersion() + ") does not speak";
    const struct {
        std::string library;
        std::string refusal;  // empty: it loads
    } cases[] = {
        {fixtures + "/faulty_none.so", ""},                  // declares the header's version
        {kPlugins + "/libreserved_callback_plugin.so", ""},  // declares none
        {fixtures + "/faulty_foreign_major.so",              // the next major version
         "declares boundary " + std::to_string(kHostBoundaryVersion.major + 1) + ".0" + refused},
        {fixtures + "/faulty_foreign_minor.so",  // the next minor version, before 1.0
         "declares boundary " + std::to_string(kHostBoundaryVersion.major) + "." +
             std::to_string(kHostBoundaryVersion.minor + 1) + refused},
        {fixtures + "/faulty_version_as_function.so", "exports jellyBoundaryVersion, but not as data"},
        {fixtures + "/faulty_version_too_short.so",
         "exports jellyBoundaryVersion of 4 bytes, not the 8 of a JellyBoundaryVersion"},
    };
    for (const auto& c : cases) {
        error.clear();
        const auto plugin = LoadedPlugin::load(c.library, &error);
        if (c.refusal.empty()) {
            ASSERT_NE(plugin, nullptr) << c.library << ": " << error;
            EXPECT_NE(plugin->entryPoints().redrawDriver, nullptr) << c.library;
            continue;
        }
        EXPECT_EQ(plugin, nullptr) << c.library;
        EXPECT_EQ(error, "plug-in " + c.library + ": " + c.refusal);
    }
}
