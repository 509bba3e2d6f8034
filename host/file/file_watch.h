#pragma once
// Watching one file for a rebuild. Builds replace a file by a rename or
// rewrite it in place, often in several writes, so the folder is watched
// (inotify), not the file, and a change counts only once it has settled:
// no event for the file for a quiet spell, and its size the same at the
// spell's end as when it was last seen.

#include <chrono>
#include <memory>
#include <string>

class FileWatch {
public:
    static constexpr std::chrono::milliseconds kQuiet{200};

    // Watches `path` from now on. Null with `error`, one line naming the
    // file's folder, when the system will not watch it.
    static std::unique_ptr<FileWatch> start(const std::string& path, std::string* error,
                                            std::chrono::milliseconds quiet = kQuiet);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // Never waits: true once each time the file has changed and settled
    // since the last true. A file that is gone (between a build's unlink
    // and its write, say) is waited for.
    bool settled();

private:
    FileWatch(int fd, std::string name, std::string path, std::chrono::milliseconds quiet);
    // Reads the events waiting; true when one was the file's.
    bool drainEvents();

    int fd_;
    std::string name_;  // the file's name in its folder
    std::string path_;
    std::chrono::milliseconds quiet_;
    bool pending_ = false;  // changed, not yet settled
    std::chrono::steady_clock::time_point lastChange_;
    long long lastSize_ = -1;  // at the last look, -1 for none yet
};
