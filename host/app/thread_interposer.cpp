// pthread_create of modeler-host itself: exported from the executable, it
// comes first in every library's symbol lookup, so each thread started
// while a plug-in's entry point runs on the drawing thread (or by such a
// thread) is known to be the plug-in's (host/abi/entry_point_guard.h): a
// crash there is reported as a thread of the plug-in's, and an exit() there
// ends the run as the plug-in's. Every call goes on to the C library's.

#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <cstdlib>

#include "host/abi/entry_point_guard.h"

namespace {

using StartRoutine = void* (*)(void*);
using CreateFn = int (*)(pthread_t*, const pthread_attr_t*, StartRoutine, void*);

struct PluginStart {
    StartRoutine routine;
    void* argument;
};

void* startPluginThread(void* start)
{
    const PluginStart begin = *static_cast<PluginStart*>(start);
    std::free(start);
    markPluginThread();
    return begin.routine(begin.argument);
}

CreateFn libraryCreate()
{
    static const auto create = reinterpret_cast<CreateFn>(dlsym(RTLD_NEXT, "pthread_create"));
    return create;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int
pthread_create(pthread_t* thread, const pthread_attr_t* attributes, StartRoutine routine, void* argument)
{
    const CreateFn create = libraryCreate();
    if (create == nullptr) {
        return EAGAIN;
    }
    if (!startingPluginThread()) {
        return create(thread, attributes, routine, argument);
    }
    auto* start = static_cast<PluginStart*>(std::malloc(sizeof(PluginStart)));
    if (start == nullptr) {
        return EAGAIN;
    }
    *start = {routine, argument};
    const int made = create(thread, attributes, startPluginThread, start);
    if (made != 0) {
        std::free(start);
    }
    return made;
}
