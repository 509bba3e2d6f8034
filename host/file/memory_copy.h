#pragma once
// A file's bytes copied into an anonymous file in memory (memfd), which
// the dynamic loader opens by its /proc/self/fd path: a plug-in reloaded
// while the user rebuilds it is loaded from a copy that is a new file each
// time, so that the loader can never hand back an image it already holds,
// and a build that rewrites the user's file in place cannot change the
// pages the host runs. Nothing is written to any folder.

#include <string>

class MemoryCopy {
public:
    MemoryCopy() = default;
    ~MemoryCopy();
    MemoryCopy(MemoryCopy&& other) noexcept;
    MemoryCopy& operator=(MemoryCopy&& other) noexcept;
    MemoryCopy(const MemoryCopy&) = delete;
    MemoryCopy& operator=(const MemoryCopy&) = delete;

    // The bytes `path` holds now, in a copy named after the file's base
    // name (as /proc shows it). False with `error`, one line naming `path`.
    static bool make(const std::string& path, MemoryCopy* copy, std::string* error);

    bool held() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // "/proc/self/fd/N": the copy's name for the loader, and for a child
    // process that inherits the descriptor under the same number.
    std::string procPath() const;
    // Lets the descriptor go without closing it: it stays open until the
    // process ends, and its number is never handed out again.
    void keepOpenForGood() { fd_ = -1; }

private:
    int fd_ = -1;
};
