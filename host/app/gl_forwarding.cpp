/*
 * Finds a GL function's address in two lookups, opening the second library only when the first
 * finds nothing; the result is never null, as a failed search aborts.
 */
#include "host/app/gl_forwarding.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

void* fullGlLibrary()
{
    // Opened once; a failed open is remembered too, and not retried.
    static void* const library = dlopen("libGL.so.1", RTLD_LAZY | RTLD_LOCAL);
    return library;
}

[[noreturn]] void missing(const char* name)
{
    // No stdio: this may run anywhere a GL call does.
    constexpr char kHead[] = "modeler-host: the OpenGL library has no ";
    constexpr char kTail[] = ", which the plug-in or the host called\n";
    (void)!write(STDERR_FILENO, kHead, sizeof kHead - 1);
    (void)!write(STDERR_FILENO, name, std::strlen(name));
    (void)!write(STDERR_FILENO, kTail, sizeof kTail - 1);
    std::abort();
}

}  // namespace

void* nextGlFunction(const char* name)
{
    // RTLD_NEXT skips the executable's own function of this name, which would otherwise forward to
    // itself.
    void* next = dlsym(RTLD_NEXT, name);
    if (next == nullptr && fullGlLibrary() != nullptr) {
        next = dlsym(fullGlLibrary(), name);
    }
    if (next == nullptr) {
        missing(name);
    }
    return next;
}
