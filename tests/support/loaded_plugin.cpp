#include "tests/support/loaded_plugin.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <vector>

#include "plugin/controls.h"
#include "tests/support/scripted_host.h"

namespace {

template <class Fn>
bool resolve(void* library, const char* name, Fn& out, std::string* error)
{
    out = reinterpret_cast<Fn>(dlsym(library, name));
    if (out == nullptr) {
        *error = std::string("missing entry point ") + name;
        return false;
    }
    return true;
}

// dlopen hands back the library already loaded from the same file; a copy
// under a new name is a new file, so it loads with fresh state.
std::string privateCopy(const std::string& path, std::string* error)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "spring-copy-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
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

std::unique_ptr<LoadedPlugin> LoadedPlugin::load(const std::string& path, std::string* error)
{
    const std::string copy = privateCopy(path, error);
    if (copy.empty()) {
        return nullptr;
    }
    void* library = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    // Mapped now; the file itself is no longer needed.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(copy).parent_path(), ignored);
    if (library == nullptr) {
        *error = std::string("dlopen: ") + dlerror();
        return nullptr;
    }
    std::unique_ptr<LoadedPlugin> plugin(new LoadedPlugin);
    if (!resolve(library, "patchControl", plugin->patchControl, error) ||
        !resolve(library, "getExportModelName", plugin->getExportModelName, error) ||
        !resolve(library, "assignID", plugin->assignId, error) || !resolve(library, "init", plugin->init, error) ||
        !resolve(library, "redraw_driver", plugin->redrawDriver, error)) {
        return nullptr;
    }
    return plugin;
}

std::unique_ptr<LoadedPlugin> LoadedPlugin::loadBuilt(std::string* error) { return load(builtPluginPath(), error); }

void LoadedPlugin::start(int modelId)
{
    const ScriptedCallbacks c = scriptedCallbacks();
    patchControl(c.unused1, c.addSlider, c.addButton, c.unused4, c.getSliderValue, c.unused6, c.getButtonState,
                 c.getAnimationTime, c.unused9, c.unused10);
    modelId_ = modelId;
    assignId(modelId);
    init();
}

void LoadedPlugin::saveAt(double x, double y, double z)
{
    HostScript& script = hostScript();
    script.set(kStartX, x);
    script.set(kStartY, y);
    script.set(kStartZ, z);
    script.press(kSaveButton);
    frame();
    script.release(kSaveButton);
    frame();
}
