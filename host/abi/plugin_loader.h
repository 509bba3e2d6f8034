#pragma once
// Loading a model plug-in: any shared library that exports the five entry
// points of the boundary under their plain names.

#include <memory>
#include <string>

#include "boundary/host_boundary.h"

struct PluginEntryPoints {
    PatchControlFn patchControl = nullptr;
    GetExportModelNameFn getExportModelName = nullptr;
    AssignIdFn assignID = nullptr;
    InitFn init = nullptr;
    RedrawDriverFn redrawDriver = nullptr;
};

// The five entry points' names, in the order the host calls them first.
extern const char* const kEntryPointNames[5];

// What a loaded library exports under an entry point's name: a function, or
// nothing, or a variable (which the host would jump into and crash).
enum class EntryPointSymbol { Function, Missing, NotAFunction };
EntryPointSymbol entryPointSymbol(void* handle, const char* name);

class LoadedPlugin {
public:
    // Opens `path` and resolves the five entry points. On failure returns null
    // and sets `error` to one line naming the file and what is missing.
    static std::unique_ptr<LoadedPlugin> load(const std::string& path, std::string* error);

    // The library stays mapped until the process exits: a plug-in's state
    // (open files, say) lives as long as it is loaded, and a real host does
    // not unload a model while it runs.
    ~LoadedPlugin() = default;
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    const PluginEntryPoints& entryPoints() const { return entry_; }

private:
    LoadedPlugin() = default;
    PluginEntryPoints entry_;
};
