#pragma once
// How a preloaded library of the fault harness reaches the function it
// stands in front of: the next definition of the name, looked up once per
// name and kept, safe from any thread. A missing libc function ends the
// process, as nothing the harness tests could then be trusted.

#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void* realFunction(const char* name)
{
    void* f = dlsym(RTLD_NEXT, name);
    if (f == NULL) {
        static const char message[] = "fault harness: a libc function is missing\n";
        (void)!write(STDERR_FILENO, message, sizeof message - 1);
        abort();
    }
    return f;
}

// Defines real_NAME(), the function behind this library's NAME.
#define REAL_FUNCTION(name)                                                                                            \
    static __typeof__(&name) real_##name(void)                                                                         \
    {                                                                                                                  \
        static void* cached;                                                                                           \
        void* f = __atomic_load_n(&cached, __ATOMIC_ACQUIRE);                                                          \
        if (f == NULL) {                                                                                               \
            f = realFunction(#name);                                                                                   \
            __atomic_store_n(&cached, f, __ATOMIC_RELEASE);                                                            \
        }                                                                                                              \
        __typeof__(&name) typed;                                                                                       \
        memcpy(&typed, &f, sizeof typed);                                                                              \
        return typed;                                                                                                  \
    }
