/*
 * Loads the plug-in from a throwaway copy and drives it through the entry points found in it.
 * Loading copies the library into a fresh temporary directory, maps it, deletes the directory and
 * hands the function pointers to a PluginCopy. A caller then uses start once before asking for
 * frames, because start sets the model id that frame passes on.
 */
#include "tests/support/loaded_plugin.h"

#include <stdlib.h>

#include <filesystem>
#include <vector>

#include "host/abi/plugin_loader.h"
#include "tests/support/model_contract.h"
#include "tests/support/scripted_host.h"

namespace {

// dlopen hands back the library already loaded from the same file; a copy
// under a new name is a new file, so it loads with fresh state.
std::string privateCopy(const std::string& path, std::string* error)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "spring-copy-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated buffer.
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        *error = "cannot make a directory for a copy of " + path;
        return {};
    }
    const std::filesystem::path copy = std::filesystem::path(buffer.data()) / "libspring.so";
    std::error_code failed;
    std::filesystem::copy_file(path, copy, failed);
    if (failed) {
        *error = "cannot copy " + path + ": " + failed.message();
        return {};
    }
    return copy.string();
}

}  // namespace

const char* builtPluginPath() { return JELLY_SPRING_PLUGIN; }

// Defined here, where LoadedPlugin is complete, because destroying the unique_ptr member needs the
// full type.
PluginCopy::PluginCopy() = default;
PluginCopy::~PluginCopy() = default;

std::unique_ptr<PluginCopy> PluginCopy::load(const std::string& path, std::string* error)
{
    const std::string copy = privateCopy(path, error);
    if (copy.empty()) {
        return nullptr;
    }
    std::unique_ptr<LoadedPlugin> library = LoadedPlugin::load(copy, error);
    // Mapped now (or not at all); the file itself is no longer needed.
    std::error_code ignored;
    // Runs before the null check, so a failed load removes the directory too.
    std::filesystem::remove_all(std::filesystem::path(copy).parent_path(), ignored);
    if (!library) {
        return nullptr;
    }
    const PluginEntryPoints& entry = library->entryPoints();
    // The constructor is private, which rules out make_unique.
    std::unique_ptr<PluginCopy> plugin(new PluginCopy);
    plugin->patchControl = entry.patchControl;
    plugin->getExportModelName = entry.getExportModelName;
    plugin->assignId = entry.assignID;
    plugin->init = entry.init;
    plugin->redrawDriver = entry.redrawDriver;
    plugin->library_ = std::move(library);
    return plugin;
}

std::unique_ptr<PluginCopy> PluginCopy::loadBuilt(std::string* error) { return load(builtPluginPath(), error); }

void PluginCopy::start(int modelId)
{
    // The callbacks go in before init, so that init can already call the host.
    patchScriptedHost(patchControl);
    modelId_ = modelId;
    assignId(modelId);
    init();
}

void PluginCopy::saveAt(double x, double y, double z)
{
    HostScript& script = hostScript();
    script.set(contract::kStartX, x);
    script.set(contract::kStartY, y);
    script.set(contract::kStartZ, z);
    script.press(contract::kSaveButton);
    frame();
    // The button stays down for exactly one repaint; the second frame lets the plug-in see it
    // released, so a later saveAt is a new press.
    script.release(contract::kSaveButton);
    frame();
}
