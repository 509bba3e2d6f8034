/*
 * Opens a plug-in library and fills PluginEntryPoints with its five functions, or explains in one
 * line why it cannot. load checks the file, opens it, looks up the names through resolve and only
 * then judges the results. entryPointSymbol does each lookup and reads the library's symbol table
 * to tell a function from a variable, which dlsym alone does not.
 */
#include "host/abi/plugin_loader.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/stat.h>

#include "host/text/quoted_text.h"

namespace {

std::string lastDlError()
{
    // dlerror clears the message as it returns it, so it is called once and the result kept.
    const char* text = dlerror();
    return text != nullptr ? text : "unknown error";
}

// Whether the symbol table calls the symbol at `address` a function.
bool isFunction(void* address)
{
    Dl_info info{};
    void* entry = nullptr;
    // Returns 0 when the address lies in no loaded object; the entry stays null when no symbol
    // matches it. Either way nothing shows it to be a function.
    if (dladdr1(address, &info, &entry, RTLD_DL_SYMENT) == 0 || entry == nullptr) {
        return false;
    }
    const auto* symbol = static_cast<const ElfW(Sym)*>(entry);
    // The type is the low four bits of st_info: 0x12, a global function, gives 2, which is
    // STT_FUNC.
    const int type = ELF64_ST_TYPE(symbol->st_info);
    return type == STT_FUNC || type == STT_GNU_IFUNC;
}

template <typename Fn>
EntryPointSymbol resolve(void* handle, const char* name, Fn* out)
{
    // Unless a function is found, *out keeps its null.
    const EntryPointSymbol found = entryPointSymbol(handle, name);
    if (found == EntryPointSymbol::Function) {
        // POSIX guarantees data and function pointers convert for dlsym results.
        *out = reinterpret_cast<Fn>(dlsym(handle, name));
    }
    return found;
}

}  // namespace

const char* const kEntryPointNames[5] = {"patchControl", "getExportModelName", "assignID", "init", "redraw_driver"};

EntryPointSymbol entryPointSymbol(void* handle, const char* name)
{
    // Drops any message left by an earlier call, so that it cannot be taken for this lookup's.
    dlerror();
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr) {
        return EntryPointSymbol::Missing;
    }
    return isFunction(symbol) ? EntryPointSymbol::Function : EntryPointSymbol::NotAFunction;
}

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
    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<LoadedPlugin> plugin(new LoadedPlugin());
    PluginEntryPoints& e = plugin->entry_;
    // A braced list is evaluated in order and in full, so all five lookups are done before the
    // first is judged.
    const struct {
        const char* name;
        EntryPointSymbol found;
    } symbols[] = {
        {kEntryPointNames[0], resolve(handle, kEntryPointNames[0], &e.patchControl)},
        {kEntryPointNames[1], resolve(handle, kEntryPointNames[1], &e.getExportModelName)},
        {kEntryPointNames[2], resolve(handle, kEntryPointNames[2], &e.assignID)},
        {kEntryPointNames[3], resolve(handle, kEntryPointNames[3], &e.init)},
        {kEntryPointNames[4], resolve(handle, kEntryPointNames[4], &e.redrawDriver)},
    };
    // Stops at the first bad name in the order of kEntryPointNames: with assignID and init both
    // missing, the line names assignID.
    for (const auto& symbol : symbols) {
        if (symbol.found == EntryPointSymbol::Missing) {
            *error = "plug-in " + path + ": missing entry point " + shownQuoted(symbol.name);
            return nullptr;
        }
        if (symbol.found == EntryPointSymbol::NotAFunction) {
            *error = "plug-in " + path + ": entry point " + shownQuoted(symbol.name) +
                     " is not a function (a data symbol)";
            return nullptr;
        }
    }
    return plugin;
}
