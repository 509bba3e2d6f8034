// An LD_PRELOAD library that makes a race happen at a chosen call: when the
// program names a path in one of the calls that check or open files, the
// library first replaces a file by a symbolic link, as another process
// might in the moment between a program's check and its write, and then
// lets the call through. Every call it sees is counted, so a clean run lists
// the places such a swap can be tried.
//
// Set in the environment of the program under test:
//   RACE_NAMES        names watched, ':' between them: a call counts when
//                     the path it is given ends in one of them
//   RACE_COUNT_FILE   at exit, "FUNCTION<TAB>NAME<TAB>CALLS" lines, one per
//                     function and watched name called
//   RACE_FUNCTION     the call to swap at (a family: "stat" stands for stat,
//                     lstat and fstatat; "open" for open, openat and theirs;
//                     "access" for access and faccessat; also "readlink",
//                     "link", "rename", "mkdir")
//   RACE_NAME         the watched name it must be given
//   RACE_CALL         which of those calls, from 1
//   RACE_SWAP         the file replaced (absolute): moved aside, so that no
//                     new file takes its inode, and a link made in its place
//   RACE_TO           what the link points to
//   RACE_LOG          a line is appended here when the swap is made
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "real_functions.h"

#define EXPORT __attribute__((visibility("default")))

enum { kMaxNames = 16, kMaxSites = 512 };

typedef struct {
    const char* function;
    int name;
    long calls;
} Site;

static pthread_once_t configured = PTHREAD_ONCE_INIT;
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static char* names[kMaxNames];
static int nameCount;
static const char* countFile;
static const char* swapFunction;
static const char* swapName;
static long swapCall = 1;
static long hits;
static int swapped;
static Site sites[kMaxSites];
static int siteCount;

static void writeCounts(void);

static void configure(void)
{
    const char* watched = getenv("RACE_NAMES");
    if (watched != NULL) {
        char* copy = strdup(watched);
        for (char *save = NULL, *part = strtok_r(copy, ":", &save); part != NULL && nameCount < kMaxNames;
             part = strtok_r(NULL, ":", &save)) {
            names[nameCount++] = part;
        }
    }
    countFile = getenv("RACE_COUNT_FILE");
    swapFunction = getenv("RACE_FUNCTION");
    swapName = getenv("RACE_NAME");
    const char* call = getenv("RACE_CALL");
    swapCall = call != NULL ? atol(call) : 1;
    if (countFile != NULL) {
        atexit(writeCounts);
    }
}

static int watchedName(const char* path)
{
    if (path == NULL) {
        return -1;
    }
    const size_t length = strlen(path);
    for (int i = 0; i < nameCount; ++i) {
        const size_t n = strlen(names[i]);
        if (length >= n && strcmp(path + length - n, names[i]) == 0 && (length == n || path[length - n - 1] == '/')) {
            return i;
        }
    }
    return -1;
}

// Straight to the kernel, past this library's own functions.
static void swapNow(void)
{
    const char* victim = getenv("RACE_SWAP");
    const char* to = getenv("RACE_TO");
    if (victim == NULL || to == NULL) {
        return;
    }
    char aside[PATH_MAX];
    snprintf(aside, sizeof aside, "%s.race-aside", victim);
    syscall(SYS_renameat2, AT_FDCWD, victim, AT_FDCWD, aside, 0);
    syscall(SYS_symlinkat, to, AT_FDCWD, victim);
    const char* log = getenv("RACE_LOG");
    if (log != NULL) {
        const int fd = (int)syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        char line[PATH_MAX + 64];
        const int n = snprintf(line, sizeof line, "swapped %s at %s #%ld on %s\n", victim, swapFunction, hits,
                               swapName);
        if (fd >= 0 && n > 0) {
            (void)!syscall(SYS_write, fd, line, (size_t)n);
            syscall(SYS_close, fd);
        }
    }
}

// Counts the call and swaps when it is the one chosen.
static void seen(const char* function, const char* path)
{
    pthread_once(&configured, configure);
    const int name = watchedName(path);
    if (name < 0) {
        return;
    }
    int now = 0;
    pthread_mutex_lock(&lock);
    int i = 0;
    while (i < siteCount && (strcmp(sites[i].function, function) != 0 || sites[i].name != name)) {
        ++i;
    }
    if (i == siteCount && siteCount < kMaxSites) {
        sites[siteCount++] = (Site){function, name, 0};
    }
    if (i < siteCount) {
        ++sites[i].calls;
    }
    if (!swapped && swapFunction != NULL && swapName != NULL && strcmp(function, swapFunction) == 0 &&
        strcmp(names[name], swapName) == 0 && ++hits == swapCall) {
        swapped = 1;
        now = 1;
    }
    pthread_mutex_unlock(&lock);
    if (now) {
        swapNow();
    }
}

static void writeCounts(void)
{
    FILE* out = fopen(countFile, "w");
    if (out == NULL) {
        return;
    }
    for (int i = 0; i < siteCount; ++i) {
        fprintf(out, "%s\t%s\t%ld\n", sites[i].function, names[sites[i].name], sites[i].calls);
    }
    fclose(out);
}

#define REAL(name) real_##name()

REAL_FUNCTION(open)
REAL_FUNCTION(open64)
REAL_FUNCTION(openat)
REAL_FUNCTION(openat64)
REAL_FUNCTION(stat)
REAL_FUNCTION(lstat)
REAL_FUNCTION(fstatat)
REAL_FUNCTION(access)
REAL_FUNCTION(faccessat)
REAL_FUNCTION(readlink)
REAL_FUNCTION(link)
REAL_FUNCTION(linkat)
REAL_FUNCTION(rename)
REAL_FUNCTION(renameat)
REAL_FUNCTION(renameat2)
REAL_FUNCTION(mkdir)

static mode_t modeArgument(int flags, va_list args)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(args, int) : 0;
}

EXPORT int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    seen("open", path);
    return REAL(open)(path, flags, mode);
}

EXPORT int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    seen("open", path);
    return REAL(open64)(path, flags, mode);
}

EXPORT int openat(int dirfd, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    seen("open", path);
    return REAL(openat)(dirfd, path, flags, mode);
}

EXPORT int openat64(int dirfd, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    seen("open", path);
    return REAL(openat64)(dirfd, path, flags, mode);
}

EXPORT int stat(const char* path, struct stat* info)
{
    seen("stat", path);
    return REAL(stat)(path, info);
}

EXPORT int lstat(const char* path, struct stat* info)
{
    seen("stat", path);
    return REAL(lstat)(path, info);
}

EXPORT int fstatat(int dirfd, const char* path, struct stat* info, int flags)
{
    seen("stat", path);
    return REAL(fstatat)(dirfd, path, info, flags);
}

EXPORT int access(const char* path, int mode)
{
    seen("access", path);
    return REAL(access)(path, mode);
}

EXPORT int faccessat(int dirfd, const char* path, int mode, int flags)
{
    seen("access", path);
    return REAL(faccessat)(dirfd, path, mode, flags);
}

EXPORT ssize_t readlink(const char* path, char* buffer, size_t size)
{
    seen("readlink", path);
    return REAL(readlink)(path, buffer, size);
}

EXPORT int link(const char* from, const char* to)
{
    seen("link", to);
    return REAL(link)(from, to);
}

EXPORT int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    seen("link", to);
    return REAL(linkat)(fromFolder, from, toFolder, to, flags);
}

EXPORT int rename(const char* from, const char* to)
{
    seen("rename", to);
    return REAL(rename)(from, to);
}

EXPORT int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    seen("rename", to);
    return REAL(renameat)(fromFolder, from, toFolder, to);
}

EXPORT int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    seen("rename", to);
    return REAL(renameat2)(fromFolder, from, toFolder, to, flags);
}

EXPORT int mkdir(const char* path, mode_t mode)
{
    seen("mkdir", path);
    return REAL(mkdir)(path, mode);
}
