#include "host/core/plugin_loader.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace {

std::string lastDlError()
{
    const char* text = dlerror();
    return text != nullptr ? text : "unknown error";
}

template <typename Fn>
bool resolve(void* handle, const char* name, Fn* out)
{
    dlerror();
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr) {
        return false;
    }
    // POSIX guarantees data and function pointers convert for dlsym results.
    *out = reinterpret_cast<Fn>(symbol);
    return true;
}

}  // namespace

std::unique_ptr<LoadedPlugin> LoadedPlugin::load(const std::string& path, std::string* error)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        *error = "plug-in " + path + ": no such file";
        return nullptr;
    }
    // RTLD_NOW so that an unresolved symbol (a drawing call without the drawing
    // library, say) is reported here, not as a crash in the middle of a frame.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        *error = "plug-in " + path + ": cannot load: " + lastDlError();
        return nullptr;
    }
    std::unique_ptr<LoadedPlugin> plugin(new LoadedPlugin());
    PluginEntryPoints& e = plugin->entry_;
    const struct {
        const char* name;
        bool found;
    } symbols[] = {
        {"patchControl", resolve(handle, "patchControl", &e.patchControl)},
        {"getExportModelName", resolve(handle, "getExportModelName", &e.getExportModelName)},
        {"assignID", resolve(handle, "assignID", &e.assignID)},
        {"init", resolve(handle, "init", &e.init)},
        {"redraw_driver", resolve(handle, "redraw_driver", &e.redrawDriver)},
    };
    for (const auto& symbol : symbols) {
        if (!symbol.found) {
            *error = "plug-in " + path + ": missing entry point '" + symbol.name + "'";
            return nullptr;
        }
    }
    return plugin;
}
