#include "host/abi/plugin_loader.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/stat.h>

#include "host/text/quoted_text.h"

namespace {

std::string lastDlError()
{
    const char* text = dlerror();
    return text != nullptr ? text : "unknown error";
}

enum class Found { Function, Missing, NotAFunction };

// Whether the symbol table calls the symbol at `address` a function: an entry
// point that is a variable (`int init = 4;`) would be jumped into and crash.
bool isFunction(void* address)
{
    Dl_info info{};
    void* entry = nullptr;
    if (dladdr1(address, &info, &entry, RTLD_DL_SYMENT) == 0 || entry == nullptr) {
        return false;
    }
    const auto* symbol = static_cast<const ElfW(Sym)*>(entry);
    const int type = ELF64_ST_TYPE(symbol->st_info);
    return type == STT_FUNC || type == STT_GNU_IFUNC;
}

template <typename Fn>
Found resolve(void* handle, const char* name, Fn* out)
{
    dlerror();
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr) {
        return Found::Missing;
    }
    if (!isFunction(symbol)) {
        return Found::NotAFunction;
    }
    // POSIX guarantees data and function pointers convert for dlsym results.
    *out = reinterpret_cast<Fn>(symbol);
    return Found::Function;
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
        Found found;
    } symbols[] = {
        {"patchControl", resolve(handle, "patchControl", &e.patchControl)},
        {"getExportModelName", resolve(handle, "getExportModelName", &e.getExportModelName)},
        {"assignID", resolve(handle, "assignID", &e.assignID)},
        {"init", resolve(handle, "init", &e.init)},
        {"redraw_driver", resolve(handle, "redraw_driver", &e.redrawDriver)},
    };
    for (const auto& symbol : symbols) {
        if (symbol.found == Found::Missing) {
            *error = "plug-in " + path + ": missing entry point " + shownQuoted(symbol.name);
            return nullptr;
        }
        if (symbol.found == Found::NotAFunction) {
            *error = "plug-in " + path + ": entry point " + shownQuoted(symbol.name) +
                     " is not a function (a data symbol)";
            return nullptr;
        }
    }
    return plugin;
}
