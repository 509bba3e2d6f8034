/*
 * Loads the drawing library, checks that its required symbols are there and keeps pointers to its
 * two control functions. A ModelerLibrary comes only from a successful load, which is what lets
 * setObserver call its pointer untested.
 */
#include "host/abi/modeler_library.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include "host/text/quoted_text.h"

std::unique_ptr<ModelerLibrary> ModelerLibrary::load(const std::string& path, std::string* error)
{
    // A bare name goes through the loader's search path; a path must exist.
    if (path.find('/') != std::string::npos) {
        // Gives a plain message for a missing file; a name without a slash, such as libmodeler.so,
        // skips this and is left to dlopen.
        struct stat info {};
        if (stat(path.c_str(), &info) != 0) {
            *error = "drawing library " + path + ": no such file";
            return nullptr;
        }
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (handle == nullptr) {
        // Fetched once into a variable because dlerror clears the message it returns.
        const char* text = dlerror();
        *error = "drawing library " + path + ": cannot load: " + (text != nullptr ? text : "unknown error");
        return nullptr;
    }
    std::unique_ptr<ModelerLibrary> library(new ModelerLibrary());
    // A library without the four primitives would leave a plug-in unresolved;
    // say so here, naming the primitive.
    for (const char* name : {"box", "sphere", "cylinder", "diffuse_color", "modeler_set_observer"}) {
        if (dlsym(handle, name) == nullptr) {
            *error = "drawing library " + path + ": missing " + shownQuoted(name);
            return nullptr;
        }
    }
    void* symbol = dlsym(handle, "modeler_set_observer");
    library->setObserver_ = reinterpret_cast<void (*)(ModelerObserver, void*)>(symbol);
    // Optional, unlike the names checked above: null when the library lacks it, which setDrawing
    // tests for.
    library->setDrawing_ = reinterpret_cast<void (*)(int)>(dlsym(handle, "modeler_set_drawing"));
    return library;
}

void ModelerLibrary::setObserver(ModelerObserver observer, void* user) const { setObserver_(observer, user); }

void ModelerLibrary::setDrawing(bool drawing) const
{
    if (setDrawing_ != nullptr) {
        setDrawing_(drawing ? 1 : 0);
    }
}
