#include "tests/plugin/recording_host.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <system_error>

HostRecord host;

namespace {

void recordUnused() { ++host.unusedCallbackCalls; }

void recordSlider(int id, const char* label, float minimum, float maximum, float step, float initial)
{
    host.sliders.push_back({id, label, minimum, maximum, step, initial});
    host.sliderValues.emplace(id, initial);
}

void recordButton(int id, const char* label, int zero) { host.buttons.push_back({id, label, zero}); }

double answerSlider(int modelId, int controlId)
{
    host.sliderReads.push_back({modelId, controlId});
    const auto it = host.sliderValues.find(controlId);
    return it != host.sliderValues.end() ? it->second : 0.0;
}

bool answerButton(int modelId, int controlId)
{
    host.buttonReads.push_back({modelId, controlId});
    const auto it = host.buttonStates.find(controlId);
    return it != host.buttonStates.end() && it->second;
}

double answerTime()
{
    ++host.timeReads;
    return host.animationTime;
}

template <class Fn>
bool lookUp(void* handle, const char* name, Fn& out, std::string* error)
{
    out = reinterpret_cast<Fn>(dlsym(handle, name));
    if (out == nullptr) {
        *error = std::string("entry point ") + name + " not found";
        return false;
    }
    return true;
}

}  // namespace

const char* builtPluginPath() { return JELLY_PLUGIN_PATH; }

std::unique_ptr<LoadedPlugin> LoadedPlugin::open(const std::string& path, std::string* error)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        *error = dlerror();
        return nullptr;
    }
    std::unique_ptr<LoadedPlugin> plugin(new LoadedPlugin());
    if (!lookUp(handle, "patchControl", plugin->patchControl, error) ||
        !lookUp(handle, "getExportModelName", plugin->getExportModelName, error) ||
        !lookUp(handle, "assignID", plugin->assignID, error) || !lookUp(handle, "init", plugin->init, error) ||
        !lookUp(handle, "redraw_driver", plugin->redrawDriver, error)) {
        return nullptr;
    }
    return plugin;
}

std::unique_ptr<LoadedPlugin> LoadedPlugin::freshCopy(std::string* error)
{
    // The loader shares one instance per file, so a copy under another name
    // comes with globals of its own. The copy's needs (libmodeler.so, libGL)
    // are the ones this process has loaded already.
    char directory[] = "/tmp/spring-copy-XXXXXX";
    if (mkdtemp(directory) == nullptr) {
        *error = "mkdtemp failed";
        return nullptr;
    }
    const std::filesystem::path copy = std::filesystem::path(directory) / "libspring.so";
    std::error_code failure;
    std::filesystem::copy_file(builtPluginPath(), copy, failure);
    std::unique_ptr<LoadedPlugin> plugin;
    if (failure) {
        *error = "copying the plug-in: " + failure.message();
    } else {
        plugin = open(copy.string(), error);
    }
    // A loaded library stays mapped after its file is gone.
    std::filesystem::remove_all(directory, failure);
    return plugin;
}

void LoadedPlugin::patchRecordingHost() const
{
    patchControl(recordUnused, recordSlider, recordButton, recordUnused, answerSlider, recordUnused, answerButton,
                 answerTime, recordUnused, recordUnused);
}
