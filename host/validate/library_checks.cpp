// Library: the plug-in as a shared library, before any entry point runs.

#include <dlfcn.h>

#include "host/abi/model_name_reading.h"
#include "host/abi/modeler_library.h"
#include "host/abi/plugin_loader.h"
#include "host/validate/check_families.h"
#include "host/validate/check_progress.h"

namespace {

// What the host's drawing library defines; a plug-in that defines any of
// them itself draws past the host.
const char* const kHostSymbols[] = {
    "box", "sphere", "cylinder", "diffuse_color", "modeler_set_observer", "modeler_set_drawing"};

// The drawing library loaded global, as the host does before any plug-in.
bool loadDrawingLibrary(const CheckSettings& settings, std::string* error)
{
    // Static, so the library stays loaded after this function returns, until the process ends. On
    // a repeat call in the same process the new load happens before the assignment releases the
    // previous one.
    static std::unique_ptr<ModelerLibrary> library;
    library = ModelerLibrary::load(settings.modelerPath, error);
    return library != nullptr;
}

// The plug-in opened as the loader opens it, to look at its symbols without
// the loader's verdict; null, with `why` the check's skip, when it will not.
void* openForSymbols(const CheckSettings& settings, CheckOutcome* why)
{
    std::string error;
    if (!loadDrawingLibrary(settings, &error)) {
        *why = skipped("the drawing library will not load: " + error);
        return nullptr;
    }
    void* handle = dlopen(settings.pluginPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        *why = skipped(std::string("the plug-in will not load: ") + dlerror());
    }
    return handle;
}

// The version the plug-in declares, in its line either way: a plug-in without
// one passes, as the host loads it.
CheckOutcome boundaryVersion(const CheckSettings& settings)
{
    CheckOutcome why;
    void* handle = openForSymbols(settings, &why);
    if (!handle) {
        return why;
    }
    VersionDeclaration declared = declaredVersion(handle);
    if (!declared.acceptable()) {
        return failed(std::move(declared.text));
    }
    return {Verdict::Passed, std::move(declared.text)};
}

// A drawing library that will not load gives a skip, since that says nothing about the plug-in.
// The plug-in itself is loaded into a temporary and released at once: only whether it loads
// matters here.
CheckOutcome loads(const CheckSettings& settings)
{
    std::string error;
    if (!loadDrawingLibrary(settings, &error)) {
        return skipped("the drawing library will not load: " + error);
    }
    // LoadedPlugin opens with RTLD_NOW | RTLD_LOCAL: every symbol bound now.
    if (!LoadedPlugin::load(settings.pluginPath, &error)) {
        return failed(error);
    }
    return passed();
}

CheckOutcome entryPointsAreFunctions(const CheckSettings& settings)
{
    CheckOutcome why;
    void* handle = openForSymbols(settings, &why);
    if (!handle) {
        return why;
    }
    for (const char* name : kEntryPointNames) {
        switch (entryPointSymbol(handle, name)) {
        case EntryPointSymbol::Missing: return failed(std::string("no entry point ") + name);
        case EntryPointSymbol::NotAFunction:
            return failed(std::string("entry point ") + name + " is exported as data, not as a function");
        case EntryPointSymbol::Function: break;
        }
    }
    return passed();
}

CheckOutcome nothingOfTheHostsInterposed(const CheckSettings& settings)
{
    CheckOutcome why;
    void* handle = openForSymbols(settings, &why);
    if (!handle) {
        return why;
    }
    void* own = dlopen(nullptr, RTLD_NOW);
    for (const char* name : kHostSymbols) {
        void* theirs = dlsym(handle, name);
        void* ours = dlsym(own, name);
        if (theirs && theirs != ours) {
            return failed(std::string("the plug-in defines ") + name +
                          " itself, so its calls bypass the host's drawing library");
        }
    }
    return passed();
}

CheckOutcome modelName(const CheckSettings& settings)
{
    std::string error;
    if (!loadDrawingLibrary(settings, &error)) {
        return skipped("the drawing library will not load: " + error);
    }
    std::unique_ptr<LoadedPlugin> plugin = LoadedPlugin::load(settings.pluginPath, &error);
    if (!plugin) {
        return skipped("the plug-in will not load: " + error);
    }
    // Reported before the call, so that a crash or hang inside it can be put down to this entry
    // point. The -1 stands where drawFrame passes a frame number.
    reportProgress("getExportModelName", -1);
    std::string name;
    if (!readModelName(plugin->entryPoints().getExportModelName, &name, &error)) {
        return failed(error);
    }
    return passed();
}

}  // namespace

std::vector<ValidationCheck> libraryChecks()
{
    return {
        {"library.version",
         "the boundary version the plug-in declares (jellyBoundaryVersion, optional) is one this host speaks", 30,
         boundaryVersion},
        {"library.loads",
         "loads with RTLD_NOW | RTLD_LOCAL: every symbol it needs bound at once, by the drawing "
         "library or its own dependencies",
         30, loads},
        {"library.entry-points", "the five entry points are exported as functions (not data)", 30,
         entryPointsAreFunctions},
        {"library.no-interposition", "the plug-in does not define the drawing library's symbols itself", 30,
         nothingOfTheHostsInterposed},
        {"library.model-name", "getExportModelName writes a terminated string within the 256-byte buffer", 30,
         modelName},
    };
}
