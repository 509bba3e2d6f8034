#pragma once
// The real plug-in, libspring.so, loaded by the host's own loader and driven
// by the scripted host. Each instance loads a private copy of the library, so
// every instance starts with the plug-in's state at its load values;
// instances stay loaded until the process ends, as a host keeps them.

#include <memory>
#include <string>

#include "boundary/host_boundary.h"

class LoadedPlugin;

class PluginCopy {
public:
    ~PluginCopy();
    // Null, with the reason in error, when the library or an entry point is missing.
    static std::unique_ptr<PluginCopy> load(const std::string& path, std::string* error);
    // The library as built with the tests.
    static std::unique_ptr<PluginCopy> loadBuilt(std::string* error);

    // patchControl with the scripted host's callbacks, assignID, then init.
    void start(int modelId = 1);
    // One repaint.
    void frame() { redrawDriver(modelId_, 0); }
    // Places the creature with the scripted host's "start" sliders and
    // presses "save" for one repaint, then releases it for one.
    void saveAt(double x, double y, double z);

    PatchControlFn patchControl = nullptr;
    GetExportModelNameFn getExportModelName = nullptr;
    AssignIdFn assignId = nullptr;
    InitFn init = nullptr;
    RedrawDriverFn redrawDriver = nullptr;

private:
    PluginCopy();
    std::unique_ptr<LoadedPlugin> library_;  // the host loader's handle; it never unmaps the copy
    int modelId_ = 1;
};

// Where the build put libspring.so.
const char* builtPluginPath();
