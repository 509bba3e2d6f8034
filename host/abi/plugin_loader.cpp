#include "host/abi/plugin_loader.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/stat.h>

#include <utility>

#include "host/text/quoted_text.h"

namespace {

// The loader's message, a copy's /proc name in it given as the file shown.
std::string lastDlError(const std::string& path, const std::string& shownPath)
{
    const char* said = dlerror();
    std::string text = said != nullptr ? said : "unknown error";
    for (std::size_t at = 0; path != shownPath && (at = text.find(path, at)) != std::string::npos;
         at += shownPath.size()) {
        text.replace(at, path.size(), shownPath);
    }
    return text;
}

// The symbol table's entry for the symbol at `address`, or null.
const ElfW(Sym) * symbolEntry(void* address)
{
    Dl_info info{};
    void* entry = nullptr;
    if (dladdr1(address, &info, &entry, RTLD_DL_SYMENT) == 0) {
        return nullptr;
    }
    return static_cast<const ElfW(Sym)*>(entry);
}

// Whether the symbol table calls the symbol at `address` a function.
bool isFunction(void* address)
{
    const ElfW(Sym)* symbol = symbolEntry(address);
    if (symbol == nullptr) {
        return false;
    }
    const int type = ELF64_ST_TYPE(symbol->st_info);
    return type == STT_FUNC || type == STT_GNU_IFUNC;
}

constexpr const char* kVersionSymbol = "jellyBoundaryVersion";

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

std::string versionText(const BoundaryVersion& version)
{
    return std::to_string(version.major) + "." + std::to_string(version.minor);
}

std::string listedVersion(const VersionDeclaration& declared)
{
    // Only an acceptable declaration gets this far: a plug-in that declares
    // none runs as one of this host's boundary.
    return declared.kind == VersionDeclaration::Kind::Spoken ? versionText(declared.version) + " (declared)"
                                                             : "not declared (accepted)";
}

const char* const kEntryPointNames[5] = {"patchControl", "getExportModelName", "assignID", "init", "redraw_driver"};

bool speaks(const BoundaryVersion& host, const BoundaryVersion& plugin)
{
    if (plugin.major != host.major) {
        return false;
    }
    return host.major == 0 ? plugin.minor == host.minor : plugin.minor <= host.minor;
}

VersionDeclaration declaredVersion(void* handle)
{
    using Kind = VersionDeclaration::Kind;
    dlerror();
    void* address = dlsym(handle, kVersionSymbol);
    if (address == nullptr) {
        return {Kind::Absent, {}, "declares no version"};
    }
    // Read only what is there: a symbol of that name that is not the version's
    // data (a function, a shorter object) is named, not read past.
    const ElfW(Sym)* symbol = symbolEntry(address);
    if (symbol == nullptr || ELF64_ST_TYPE(symbol->st_info) != STT_OBJECT) {
        return {Kind::Unreadable, {}, std::string("exports ") + kVersionSymbol + ", but not as data"};
    }
    if (symbol->st_size != sizeof(JellyBoundaryVersion)) {
        return {Kind::Unreadable,
                {},
                std::string("exports ") + kVersionSymbol + " of " + std::to_string(symbol->st_size) +
                    " bytes, not the " + std::to_string(sizeof(JellyBoundaryVersion)) + " of a JellyBoundaryVersion"};
    }
    const auto* declared = static_cast<const JellyBoundaryVersion*>(address);
    const BoundaryVersion version{declared->majorVersion, declared->minorVersion};
    if (!speaks(kHostBoundaryVersion, version)) {
        return {Kind::NotSpoken, version,
                "declares boundary " + versionText(version) + ", which this host (boundary " +
                    versionText(kHostBoundaryVersion) + ") does not speak"};
    }
    return {Kind::Spoken, version, "declares boundary " + versionText(version)};
}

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
    return open(path, path, error);
}

std::unique_ptr<LoadedPlugin> LoadedPlugin::load(MemoryCopy copy, const std::string& shownPath, std::string* error)
{
    std::unique_ptr<LoadedPlugin> plugin = open(copy.procPath(), shownPath, error);
    if (!plugin) {
        // The loader may hold the refused image under the copy's name: a
        // later copy given the same descriptor number would be taken for it.
        copy.keepOpenForGood();
        return nullptr;
    }
    plugin->copy_ = std::move(copy);
    return plugin;
}

std::unique_ptr<LoadedPlugin> LoadedPlugin::open(const std::string& path, const std::string& shownPath,
                                                 std::string* error)
{
    // RTLD_NOW so that an unresolved symbol (a drawing call without the drawing
    // library, say) is reported here, not as a crash in the middle of a frame.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        *error = "plug-in " + shownPath + ": cannot load: " + lastDlError(path, shownPath);
        return nullptr;
    }
    // The version first: a plug-in for another boundary may lack entry points
    // for reasons the version explains.
    const VersionDeclaration version = declaredVersion(handle);
    if (!version.acceptable()) {
        *error = "plug-in " + shownPath + ": " + version.text;
        return nullptr;
    }
    std::unique_ptr<LoadedPlugin> plugin(new LoadedPlugin());
    plugin->declared_ = version;
    PluginEntryPoints& e = plugin->entry_;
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
    for (const auto& symbol : symbols) {
        if (symbol.found == EntryPointSymbol::Missing) {
            *error = "plug-in " + shownPath + ": missing entry point " + shownQuoted(symbol.name);
            return nullptr;
        }
        if (symbol.found == EntryPointSymbol::NotAFunction) {
            *error = "plug-in " + shownPath + ": entry point " + shownQuoted(symbol.name) +
                     " is not a function (a data symbol)";
            return nullptr;
        }
    }
    return plugin;
}
