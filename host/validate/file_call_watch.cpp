// The interposed calls are defined here with the C library's own
// signatures; its inline fortified wrappers would clash with them.
#undef _FORTIFY_SOURCE

#include "host/validate/file_call_watch.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace {

// Set last in armFileCallWatch, once the work folder and the cache paths are filled in, because
// watchWrite reads those without a lock.
std::atomic<bool> armed{false};
char workFolder[PATH_MAX];
// Where the host's OpenGL driver keeps its shader cache, which the driver
// writes (and which a write fence refuses it, harmlessly).
char driverCaches[3][PATH_MAX];
// A count and not a flag, so nested HostsOwnWrites objects work: the thread is watched again when
// the outermost one ends. Being per thread, it leaves writes made on other threads watched.
thread_local int ownWrites = 0;

// The first writes outside, kept without allocating in a file call.
constexpr int kKept = 8;
// The path buffer in watchWrite is PATH_MAX + NAME_MAX + 2 bytes with its terminator, which leaves
// 30 bytes here for the call's name and the space. The longest name, "renameat2", needs 10 with
// its space.
constexpr size_t kNoteBytes = PATH_MAX + NAME_MAX + 32;
char notes[kKept][kNoteBytes];
// Goes on counting after the array is full, so whoever reads the notes must also stop at kKept.
std::atomic<int> noted{0};
std::mutex noteLock;

// `path` from `dirfd` (or the current folder) made absolute, into `out`.
bool absolutePath(int dirfd, const char* path, char* out, size_t size)
{
    // A null path names no file to note. The wrappers still hand it to the real call.
    if (path == nullptr) {
        return false;
    }
    // An absolute path ignores `dirfd`, as openat and its kin do.
    if (path[0] == '/') {
        // snprintf returns the length it wanted to write, so a result of `size` or more means the
        // path was cut short and must not be compared.
        return snprintf(out, size, "%s", path) < static_cast<int>(size);
    }
    char base[PATH_MAX];
    if (dirfd == AT_FDCWD) {
        if (!getcwd(base, sizeof base)) {
            return false;
        }
    } else {
        char link[64];
        snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
        // The kernel shows an open descriptor as a link to its path, so descriptor 7 is read from
        // /proc/self/fd/7. readlink adds no terminator, which is why one byte is held back for it.
        const ssize_t n = readlink(link, base, sizeof base - 1);
        if (n <= 0) {
            return false;
        }
        base[n] = '\0';
    }
    return snprintf(out, size, "%s/%s", base, path) < static_cast<int>(size);
}

// `path` with its folder's links resolved, when the folder exists; the file
// itself may not.
void resolveFolder(char* path, size_t size)
{
    // Cutting at the last slash splits folder from file. With /tmp/a a link to /data, "/tmp/a/f"
    // becomes "/data/f". The file's own name stays unresolved, so a call that acts on a link is
    // judged by where the link lies.
    char* slash = strrchr(path, '/');
    if (slash == nullptr || slash == path) {
        return;
    }
    *slash = '\0';
    char folder[PATH_MAX];
    // realpath fails for a folder that does not exist. The slash is put back either way, so the
    // path then stays as it was given.
    const bool resolved = realpath(path, folder) != nullptr;
    *slash = '/';
    if (resolved) {
        char whole[PATH_MAX + NAME_MAX + 2];
        // `slash` points into `path`, and snprintf must not read from the buffer it writes, so the
        // result is put together in `whole` first.
        snprintf(whole, sizeof whole, "%s%s", folder, slash);
        snprintf(path, size, "%s", whole);
    }
}

bool beneath(const char* path, const char* folder)
{
    // The character after the prefix must be a slash or the end. Otherwise "/work/ab" would count
    // as lying in "/work/a". The folder itself counts as beneath.
    const size_t n = strlen(folder);
    return strncmp(path, folder, n) == 0 && (path[n] == '/' || path[n] == '\0');
}

// What is no file of the file system: devices the host itself writes to,
// the kernel's own tables.
bool noFile(const char* path)
{
    // Compared through beneath, so an entry that is a folder covers its contents, such as
    // /dev/dri/card0.
    static const char* const kDevices[] = {"/dev/null", "/dev/zero", "/dev/full", "/dev/tty", "/dev/dri"};
    for (const char* device : kDevices) {
        if (beneath(path, device)) {
            return true;
        }
    }
    for (const char* cache : driverCaches) {
        // A plain prefix match, unlike beneath: names that merely begin with the cache's name pass
        // as well. Unfilled slots are skipped because an empty prefix would match every path.
        if (cache[0] != '\0' && strncmp(path, cache, strlen(cache)) == 0) {
            return true;
        }
    }
    return beneath(path, "/proc") || beneath(path, "/sys");
}

// Keeps one note for each path, under the first call that touched it: "fopen /x/y" followed by a
// rename of /x/y stays a single note. The search for the first space relies on call names
// containing none.
void note(const char* call, const char* path)
{
    std::lock_guard<std::mutex> lock(noteLock);
    const int index = noted.load();
    for (int i = 0; i < index && i < kKept; ++i) {
        const char* kept = strchr(notes[i], ' ');
        if (kept != nullptr && strcmp(kept + 1, path) == 0) {
            return;
        }
    }
    if (index < kKept) {
        snprintf(notes[index], kNoteBytes, "%s %s", call, path);
    }
    // The count grows even when there was no room to keep the note, so `index` can pass kKept; the
    // loop above is bounded by both.
    noted.store(index + 1);
}

// The way from an interposed call to a note. The cheap tests come first, since the wrappers stay
// in place when the watch is unarmed. Most wrappers call this before the real function, so an
// attempt is noted whether or not it then succeeds.
void watchWrite(const char* call, int dirfd, const char* path)
{
    if (!armed.load(std::memory_order_relaxed) || ownWrites > 0) {
        return;
    }
    char whole[PATH_MAX + NAME_MAX + 2];
    if (!absolutePath(dirfd, path, whole, sizeof whole)) {
        return;
    }
    // Links in the folder part are resolved before the comparison, so a link inside the work
    // folder that leads out of it is judged by where it leads.
    resolveFolder(whole, sizeof whole);
    if (!beneath(whole, workFolder) && !noFile(whole)) {
        note(call, whole);
    }
}

// O_RDONLY is zero and cannot be tested as a bit, so the flags that imply writing are listed.
// O_CREAT with read-only access counts, because it can make a file.
bool writesByFlags(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) != 0; }
// The plus sign catches "r+", which opens an existing file for update; "rb" does not count.
bool writesByMode(const char* mode) { return mode != nullptr && strpbrk(mode, "wa+") != nullptr; }

// RTLD_NEXT searches the objects after this one in lookup order. It finds the C library's function
// and not the wrapper of the same name, which would call itself forever. Callers keep the result
// in a static, so the lookup happens on first use. `Fn` must match the real signature, as nothing
// checks the cast.
template <typename Fn>
Fn next(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// The optional mode argument of open and its kin.
mode_t modeOf(int flags, va_list args)
{
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

void armFileCallWatch(const std::string& folder)
{
    // The paths compared later have their folders resolved, so this one must be resolved too, or a
    // link in it would make writes inside look like writes outside. If that fails the folder is
    // used as given.
    if (!realpath(folder.c_str(), workFolder)) {
        snprintf(workFolder, sizeof workFolder, "%s", folder.c_str());
    }
    // The driver looks for its cache by the environment, then by the
    // user's entry in the password file.
    const char* cache = getenv("XDG_CACHE_HOME");
    const char* home = getenv("HOME");
    // getpwuid returns null when the user has no entry, which the third slot below allows for.
    const passwd* user = getpwuid(getuid());
    const char* homes[3] = {cache, home, user != nullptr ? user->pw_dir : nullptr};
    const char* const formats[3] = {"%s/mesa_shader_cache", "%s/.cache/mesa_shader_cache",
                                    "%s/.cache/mesa_shader_cache"};
    // Unset or relative values leave their slot empty, and noFile passes over it. HOME=/home/u
    // gives "/home/u/.cache/mesa_shader_cache".
    for (int i = 0; i < 3; ++i) {
        if (homes[i] != nullptr && homes[i][0] == '/') {
            snprintf(driverCaches[i], PATH_MAX, formats[i], homes[i]);
        }
    }
    armed.store(true);
}

bool fileCallWatchArmed() { return armed.load(); }

// Copies the notes under the lock, so a write noted on another thread cannot be read half written.
std::vector<std::string> writesOutsideWorkFolder()
{
    std::lock_guard<std::mutex> lock(noteLock);
    std::vector<std::string> writes;
    for (int i = 0; i < noted.load() && i < kKept; ++i) {
        writes.emplace_back(notes[i]);
    }
    return writes;
}

// The count belongs to the thread, so an object must be destroyed on the thread that made it.
HostsOwnWrites::HostsOwnWrites() { ++ownWrites; }
HostsOwnWrites::~HostsOwnWrites() { --ownWrites; }

// Default visibility: the project hides every symbol it does not mean to
// export; modeler-host exports these by name.
#define WATCHED_CALL __attribute__((visibility("default")))

extern "C" {

// The pattern the wrappers share: decide whether the call writes, note it, then forward the
// arguments and return the real result. The mode is always passed on; the real open ignores it
// when no file is created.
WATCHED_CALL int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    if (writesByFlags(flags)) {
        watchWrite("open", AT_FDCWD, path);
    }
    static const auto real = next<int (*)(const char*, int, ...)>("open");
    return real(path, flags, mode);
}

// A separate symbol, used by code built for 64-bit file offsets, so it needs its own wrapper. It
// is noted as "open", which keeps reports the same for both.
WATCHED_CALL int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    if (writesByFlags(flags)) {
        watchWrite("open", AT_FDCWD, path);
    }
    static const auto real = next<int (*)(const char*, int, ...)>("open64");
    return real(path, flags, mode);
}

WATCHED_CALL int openat(int dirfd, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    if (writesByFlags(flags)) {
        // `dirfd` goes along, so a relative path is resolved against that folder and not the
        // current one.
        watchWrite("openat", dirfd, path);
    }
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
    return real(dirfd, path, flags, mode);
}

WATCHED_CALL int openat64(int dirfd, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    if (writesByFlags(flags)) {
        watchWrite("openat", dirfd, path);
    }
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat64");
    return real(dirfd, path, flags, mode);
}

// What a plug-in built with _FORTIFY_SOURCE calls for open without O_CREAT:
// the C library's own names, which its calls bind to.
WATCHED_CALL int __open_2(const char* path, int flags)  // NOLINT(bugprone-reserved-identifier)
{
    // These variants take no mode, but their flags can still ask for writing, so the same test
    // applies.
    if (writesByFlags(flags)) {
        watchWrite("open", AT_FDCWD, path);
    }
    static const auto real = next<int (*)(const char*, int)>("__open_2");
    return real(path, flags);
}

WATCHED_CALL int __open64_2(const char* path, int flags)  // NOLINT(bugprone-reserved-identifier)
{
    if (writesByFlags(flags)) {
        watchWrite("open", AT_FDCWD, path);
    }
    static const auto real = next<int (*)(const char*, int)>("__open64_2");
    return real(path, flags);
}

WATCHED_CALL int __openat_2(int dirfd, const char* path, int flags)  // NOLINT(bugprone-reserved-identifier)
{
    if (writesByFlags(flags)) {
        watchWrite("openat", dirfd, path);
    }
    static const auto real = next<int (*)(int, const char*, int)>("__openat_2");
    return real(dirfd, path, flags);
}

// creat opens for writing and truncates by definition, so there are no flags to test.
WATCHED_CALL int creat(const char* path, mode_t mode)
{
    watchWrite("creat", AT_FDCWD, path);
    static const auto real = next<int (*)(const char*, mode_t)>("creat");
    return real(path, mode);
}

WATCHED_CALL int creat64(const char* path, mode_t mode)
{
    watchWrite("creat", AT_FDCWD, path);
    static const auto real = next<int (*)(const char*, mode_t)>("creat64");
    return real(path, mode);
}

// The C library opens the file inside fopen without going through the interposed open, so the call
// has to be watched here.
WATCHED_CALL FILE* fopen(const char* path, const char* mode)
{
    if (writesByMode(mode)) {
        watchWrite("fopen", AT_FDCWD, path);
    }
    static const auto real = next<FILE* (*)(const char*, const char*)>("fopen");
    return real(path, mode);
}

WATCHED_CALL FILE* fopen64(const char* path, const char* mode)
{
    if (writesByMode(mode)) {
        watchWrite("fopen", AT_FDCWD, path);
    }
    static const auto real = next<FILE* (*)(const char*, const char*)>("fopen64");
    return real(path, mode);
}

// `path` may be null, which asks for a new mode on the same stream. watchWrite then notes nothing.
WATCHED_CALL FILE* freopen(const char* path, const char* mode, FILE* stream)
{
    if (writesByMode(mode)) {
        watchWrite("freopen", AT_FDCWD, path);
    }
    static const auto real = next<FILE* (*)(const char*, const char*, FILE*)>("freopen");
    return real(path, mode, stream);
}

WATCHED_CALL FILE* freopen64(const char* path, const char* mode, FILE* stream)
{
    if (writesByMode(mode)) {
        watchWrite("freopen", AT_FDCWD, path);
    }
    static const auto real = next<FILE* (*)(const char*, const char*, FILE*)>("freopen64");
    return real(path, mode, stream);
}

// Both names are changed by a rename, so both are checked. Moving a file from the work folder to
// /x/y notes just /x/y.
WATCHED_CALL int rename(const char* from, const char* to)
{
    watchWrite("rename", AT_FDCWD, from);
    watchWrite("rename", AT_FDCWD, to);
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

// Each path is resolved against its own folder descriptor.
WATCHED_CALL int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    watchWrite("renameat", fromDir, from);
    watchWrite("renameat", toDir, to);
    static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    return real(fromDir, from, toDir, to);
}

WATCHED_CALL int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    watchWrite("renameat2", fromDir, from);
    watchWrite("renameat2", toDir, to);
    static const auto real = next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    return real(fromDir, from, toDir, to, flags);
}

// Removing a file counts as a write, because it changes the folder that held it.
WATCHED_CALL int unlink(const char* path)
{
    watchWrite("unlink", AT_FDCWD, path);
    static const auto real = next<int (*)(const char*)>("unlink");
    return real(path);
}

WATCHED_CALL int unlinkat(int dirfd, const char* path, int flags)
{
    watchWrite("unlinkat", dirfd, path);
    static const auto real = next<int (*)(int, const char*, int)>("unlinkat");
    return real(dirfd, path, flags);
}

// Watched separately from unlink and rmdir, since the C library's remove does its work without
// calling the wrappers.
WATCHED_CALL int remove(const char* path)
{
    watchWrite("remove", AT_FDCWD, path);
    static const auto real = next<int (*)(const char*)>("remove");
    return real(path);
}

WATCHED_CALL int rmdir(const char* path)
{
    watchWrite("rmdir", AT_FDCWD, path);
    static const auto real = next<int (*)(const char*)>("rmdir");
    return real(path);
}

WATCHED_CALL int mkdir(const char* path, mode_t mode)
{
    watchWrite("mkdir", AT_FDCWD, path);
    static const auto real = next<int (*)(const char*, mode_t)>("mkdir");
    return real(path, mode);
}

WATCHED_CALL int mkdirat(int dirfd, const char* path, mode_t mode)
{
    watchWrite("mkdirat", dirfd, path);
    static const auto real = next<int (*)(int, const char*, mode_t)>("mkdirat");
    return real(dirfd, path, mode);
}

// Only the new name is checked: the existing file keeps its name and contents.
WATCHED_CALL int link(const char* from, const char* to)
{
    watchWrite("link", AT_FDCWD, to);
    static const auto real = next<int (*)(const char*, const char*)>("link");
    return real(from, to);
}

// `target` is text stored in the link and need not exist, so just the place where the link is made
// is checked.
WATCHED_CALL int symlink(const char* target, const char* path)
{
    watchWrite("symlink", AT_FDCWD, path);
    static const auto real = next<int (*)(const char*, const char*)>("symlink");
    return real(target, path);
}

// Changes a file by its path without opening it first, so the open wrappers would not see it.
WATCHED_CALL int truncate(const char* path, off_t length)
{
    watchWrite("truncate", AT_FDCWD, path);
    static const auto real = next<int (*)(const char*, off_t)>("truncate");
    return real(path, length);
}

WATCHED_CALL int mkstemp(char* pattern)
{
    static const auto real = next<int (*)(char*)>("mkstemp");
    // The real call comes first because it replaces the pattern's trailing X characters with the
    // name it chose. Noting earlier would report the pattern and not the file.
    const int fd = real(pattern);
    watchWrite("mkstemp", AT_FDCWD, pattern);
    return fd;
}

WATCHED_CALL int mkostemp(char* pattern, int flags)
{
    static const auto real = next<int (*)(char*, int)>("mkostemp");
    // Same order as in mkstemp: the name is not final until the real call returns.
    const int fd = real(pattern, flags);
    watchWrite("mkostemp", AT_FDCWD, pattern);
    return fd;
}

WATCHED_CALL FILE* tmpfile()
{
    // A file made in the temporary folder, whose name is never seen.
    watchWrite("tmpfile", AT_FDCWD, P_tmpdir "/tmpfile");
    static const auto real = next<FILE* (*)()>("tmpfile");
    return real();
}

WATCHED_CALL FILE* tmpfile64()
{
    // Uses the same made-up name as tmpfile, so repeated calls to either give one note.
    watchWrite("tmpfile", AT_FDCWD, P_tmpdir "/tmpfile");
    static const auto real = next<FILE* (*)()>("tmpfile64");
    return real();
}

}  // extern "C"
