#pragma once
// Loading a model plug-in: any shared library that exports the five entry
// points of the boundary under their plain names, and declares a boundary
// version this host speaks or none.

#include <memory>
#include <string>

#include "boundary/host_boundary.h"
#include "host/file/memory_copy.h"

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

// A boundary version, major.minor.
struct BoundaryVersion {
    int major = 0;
    int minor = 0;
};

// This host's: the header's.
constexpr BoundaryVersion kHostBoundaryVersion{JELLY_BOUNDARY_VERSION_MAJOR, JELLY_BOUNDARY_VERSION_MINOR};

// Whether a host of boundary `host` runs a plug-in built for `plugin`: the
// same major version; before 1.0 the same minor one too, from 1.0 on the
// plug-in's minor version no later than the host's.
bool speaks(const BoundaryVersion& host, const BoundaryVersion& plugin);

// What a loaded library declares of its boundary version (the optional
// object jellyBoundaryVersion), and the words for it: "declares boundary
// 0.5", "declares no version", or why this host will not run it.
struct VersionDeclaration {
    enum class Kind { Absent, Spoken, NotSpoken, Unreadable } kind = Kind::Absent;
    BoundaryVersion version;  // when declared
    std::string text;
    bool acceptable() const { return kind == Kind::Absent || kind == Kind::Spoken; }
};
VersionDeclaration declaredVersion(void* handle);
// "0.5".
std::string versionText(const BoundaryVersion& version);
// What --list-controls says of an accepted plug-in's version: "0.5
// (declared)" or "not declared (accepted)".
std::string listedVersion(const VersionDeclaration& declared);

class LoadedPlugin {
public:
    // Opens `path`, reads its declared version and resolves the five entry
    // points. On failure returns null and sets `error` to one line naming the
    // file and what is missing or refused.
    static std::unique_ptr<LoadedPlugin> load(const std::string& path, std::string* error);
    // The same from a copy of the plug-in in memory (memory_copy.h), held
    // as long as the library: each copy is a new file to the loader, so a
    // rebuilt plug-in is a new image even where the loader keeps the old
    // one. The lines name `shownPath`, the file the copy was made from.
    static std::unique_ptr<LoadedPlugin> load(MemoryCopy copy, const std::string& shownPath, std::string* error);

    // The library stays mapped until the process exits: a plug-in's state
    // (open files, say) lives as long as it is loaded, and a real host does
    // not unload a model while it runs.
    ~LoadedPlugin() = default;
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    const PluginEntryPoints& entryPoints() const { return entry_; }
    // Its declared version, as read when it was loaded.
    const VersionDeclaration& declaration() const { return declared_; }

private:
    LoadedPlugin() = default;
    // Opens `path` (shown as `shownPath`) once it is known to exist.
    static std::unique_ptr<LoadedPlugin> open(const std::string& path, const std::string& shownPath,
                                              std::string* error);
    MemoryCopy copy_;  // the bytes loaded, when loaded from memory
    PluginEntryPoints entry_;
    VersionDeclaration declared_;
};
