#pragma once
// The host's drawing library, libmodeler.so, loaded before any plug-in and
// made global so that a plug-in's box, sphere, cylinder and diffuse_color
// bind to it. Through its observer the host sees every primitive call.

#include <memory>
#include <string>

#include "host/modeler/modeler_observer.h"

class ModelerLibrary {
public:
    // Loads the library at `path`. On failure returns null and sets `error`
    // to one line naming the file and the cause.
    static std::unique_ptr<ModelerLibrary> load(const std::string& path, std::string* error);

    // Stays mapped until exit, for the plug-ins bound to it.
    ~ModelerLibrary() = default;
    ModelerLibrary(const ModelerLibrary&) = delete;
    ModelerLibrary& operator=(const ModelerLibrary&) = delete;

    // Installs (or with null removes) the one observer.
    void setObserver(ModelerObserver observer, void* user) const;
    // Turns the primitives' drawing off (only reported) or on again; a
    // library without the switch keeps drawing.
    void setDrawing(bool drawing) const;

private:
    ModelerLibrary() = default;
    void (*setObserver_)(ModelerObserver, void*) = nullptr;
    void (*setDrawing_)(int) = nullptr;
};
