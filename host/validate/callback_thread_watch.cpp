/*
 * Arming stores the arming thread's id and installs a witness, which keeps the first caller whose
 * id differs; a later query turns that record into a sentence.
 */
#include "host/validate/callback_thread_watch.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "host/abi/host_callbacks.h"

namespace {

std::atomic<long> drawingThread{0};
std::atomic<long> otherThread{0};
std::atomic<const char*> otherCallback{nullptr};

long thisThread() { return syscall(SYS_gettid); }

void witness(const char* callback)
{
    const long thread = thisThread();
    long none = 0;
    // The exchange succeeds only while the kept id is still 0, so when several other threads call,
    // one wins and the rest change nothing.
    if (thread != drawingThread.load() && otherThread.compare_exchange_strong(none, thread)) {
        otherCallback.store(callback);
    }
}

}  // namespace

void armCallbackThreadWatch()
{
    drawingThread.store(thisThread());
    setCallbackWitness(witness);
}

std::string callbackFromAnotherThread()
{
    const char* callback = otherCallback.load();
    if (callback == nullptr) {
        return "";
    }
    char line[256];
    std::snprintf(line, sizeof line, "%s was called from thread %ld, not from the drawing thread %ld", callback,
                  otherThread.load(), drawingThread.load());
    return line;
}
