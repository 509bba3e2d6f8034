/*
 * Keeps one process-wide table from path to checked identity behind a mutex; pinOutput fills it,
 * takePinnedOutput empties it entry by entry.
 */
#include "host/file/checked_outputs.h"

#include <map>
#include <mutex>

namespace {

// Outputs may be opened from the threads that write them.
std::mutex& pinsLock()
{
    static std::mutex lock;
    return lock;
}

std::map<std::string, FileIdentity>& pins()
{
    static std::map<std::string, FileIdentity> pinned;
    return pinned;
}

}  // namespace

void pinOutput(const std::string& path, const FileIdentity& checked)
{
    const std::lock_guard<std::mutex> hold(pinsLock());
    // Pinning a path again replaces its identity; keys are compared as spelled, so ./a and a are
    // separate entries.
    pins()[path] = checked;
}

bool takePinnedOutput(const std::string& path, FileIdentity* checked)
{
    const std::lock_guard<std::mutex> hold(pinsLock());
    const auto found = pins().find(path);
    if (found == pins().end()) {
        return false;
    }
    *checked = found->second;
    pins().erase(found);
    return true;
}
