/*
 * Loads real shared libraries built for the tests and checks both outcomes: a usable object, or
 * null plus a string that says what failed. The tests run in the process that does the loading, so
 * what a plug-in can resolve depends on what is already loaded at that moment. Failed checks print
 * the loader's own message next to the expectation.
 */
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
