// An LD_PRELOAD library that makes one file call fail, for trying what a
// program leaves behind when a disk fills up, a device errs or a signal
// interrupts it. It stands in front of libc's file functions and passes every
// call through, except the one it is told to fail. Only calls on watched
// paths are seen at all: fds are tracked back to the path that opened them,
// and FILE streams to their fd, so a filter by path reaches read and write.
//
// Set in the environment of the program under test:
//   FAULT_UNDER       watched folders, ':' between them (absolute paths);
//                     without it the library does nothing
//   FAULT_COUNT_FILE  at exit, write "FUNCTION<TAB>PATH<TAB>CALLS" lines,
//                     one per function and watched path called
//   FAULT_FUNCTION    the function to fail (a family name: "open" stands for
//                     open, open64, openat and openat64, "fputc" for putc,
//                     "rename" for renameat and renameat2, "unlink" for
//                     unlinkat, "link" for linkat)
//   FAULT_PATH        only calls on this absolute path count (default: any
//                     watched path)
//   FAULT_CALL        which of those calls fails first, from 1
//   FAULT_REPEAT      "once" (default) or "on": that call and every later one
//   FAULT_ERROR       EIO, ENOSPC, EINTR, EAGAIN, or "short": a read or
//                     write that moves only half its bytes
//   FAULT_LOG         a line is appended here each time a call is failed
//
// The host's own files beside a user's carry a random part
// (".modeler-host-KIND.TAG.NAME"); their paths are counted and matched with
// the TAG as '#'s, so a clean run's sites are the same files in a later run.
//
// stdio's own flushes reach the kernel inside libc, past any interposer, so
// the stdio calls are failed themselves: the stream's buffer is dropped and
// its error flag set, as when its flush to a full disk fails.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdio_ext.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "real_functions.h"

#define EXPORT __attribute__((visibility("default")))

enum { kMaxFds = 4096, kMaxSites = 4096, kMaxWatched = 16 };

typedef enum { kFailNothing, kFailErrno, kFailShort } FailKind;

typedef struct {
    char* function;
    char* path;
    long calls;
} Site;

static pthread_once_t configured = PTHREAD_ONCE_INIT;
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;

static char* watched[kMaxWatched];
static int watchedCount;
static const char* countFile;
static const char* logFile;
static const char* failFunction;
static const char* failPath;
static long failCall;
static int failRepeats;
static FailKind failKind;
static int failErrno;
static long hits;  // calls of failFunction on failPath so far

static char* fdPaths[kMaxFds];
static Site sites[kMaxSites];
static int siteCount;

// The real functions, found behind this library once and kept.
#define REAL(name) real_##name()

int __isoc99_vfscanf(FILE* stream, const char* format, va_list args);

REAL_FUNCTION(open)
REAL_FUNCTION(open64)
REAL_FUNCTION(openat)
REAL_FUNCTION(openat64)
REAL_FUNCTION(close)
REAL_FUNCTION(fopen)
REAL_FUNCTION(fopen64)
REAL_FUNCTION(fdopen)
REAL_FUNCTION(fclose)
REAL_FUNCTION(read)
REAL_FUNCTION(write)
REAL_FUNCTION(pread)
REAL_FUNCTION(pread64)
REAL_FUNCTION(pwrite)
REAL_FUNCTION(pwrite64)
REAL_FUNCTION(lseek)
REAL_FUNCTION(lseek64)
REAL_FUNCTION(ftruncate)
REAL_FUNCTION(ftruncate64)
REAL_FUNCTION(fsync)
REAL_FUNCTION(fdatasync)
REAL_FUNCTION(fwrite)
REAL_FUNCTION(fread)
REAL_FUNCTION(fputs)
REAL_FUNCTION(fputc)
REAL_FUNCTION(putc)
REAL_FUNCTION(vfprintf)
REAL_FUNCTION(__isoc99_vfscanf)
REAL_FUNCTION(fflush)
REAL_FUNCTION(rename)
REAL_FUNCTION(renameat)
REAL_FUNCTION(renameat2)
REAL_FUNCTION(unlink)
REAL_FUNCTION(unlinkat)
REAL_FUNCTION(linkat)
REAL_FUNCTION(mkdir)

static int errnoNamed(const char* name)
{
    static const struct {
        const char* name;
        int value;
    } known[] = {{"EIO", EIO}, {"ENOSPC", ENOSPC}, {"EINTR", EINTR}, {"EAGAIN", EAGAIN}};
    for (size_t i = 0; i < sizeof known / sizeof known[0]; ++i) {
        if (strcmp(name, known[i].name) == 0) {
            return known[i].value;
        }
    }
    return 0;
}

static void configure(void)
{
    const char* under = getenv("FAULT_UNDER");
    if (under != NULL) {
        char* copy = strdup(under);
        for (char *save = NULL, *part = strtok_r(copy, ":", &save); part != NULL && watchedCount < kMaxWatched;
             part = strtok_r(NULL, ":", &save)) {
            watched[watchedCount++] = part;
        }
    }
    countFile = getenv("FAULT_COUNT_FILE");
    logFile = getenv("FAULT_LOG");
    failFunction = getenv("FAULT_FUNCTION");
    failPath = getenv("FAULT_PATH");
    const char* call = getenv("FAULT_CALL");
    failCall = call != NULL ? atol(call) : 1;
    const char* repeat = getenv("FAULT_REPEAT");
    failRepeats = repeat != NULL && strcmp(repeat, "on") == 0;
    const char* error = getenv("FAULT_ERROR");
    if (failFunction != NULL && error != NULL) {
        if (strcmp(error, "short") == 0) {
            failKind = kFailShort;
        } else if ((failErrno = errnoNamed(error)) != 0) {
            failKind = kFailErrno;
        }
    }
}

static void ensureConfigured(void) { pthread_once(&configured, configure); }

static int isWatched(const char* path)
{
    if (path == NULL) {
        return 0;
    }
    for (int i = 0; i < watchedCount; ++i) {
        const size_t n = strlen(watched[i]);
        if (strncmp(path, watched[i], n) == 0 && (path[n] == '/' || path[n] == '\0')) {
            return 1;
        }
    }
    return 0;
}

// The absolute form of a path named relative to dirfd (AT_FDCWD: the current
// folder); not resolved further, so a link keeps the name it was opened by.
// Null when it cannot be told. The caller frees it.
static char* absolutePath(int dirfd, const char* path)
{
    if (path == NULL) {
        return NULL;
    }
    if (path[0] == '/') {
        return strdup(path);
    }
    char base[PATH_MAX];
    if (dirfd == AT_FDCWD) {
        if (getcwd(base, sizeof base) == NULL) {
            return NULL;
        }
    } else {
        pthread_mutex_lock(&lock);
        const char* known = dirfd >= 0 && dirfd < kMaxFds ? fdPaths[dirfd] : NULL;
        const int found = known != NULL && strlen(known) < sizeof base;
        if (found) {
            strcpy(base, known);
        }
        pthread_mutex_unlock(&lock);
        if (!found) {
            return NULL;
        }
    }
    char* whole = malloc(strlen(base) + 1 + strlen(path) + 1);
    if (whole != NULL) {
        sprintf(whole, "%s/%s", base, path);
    }
    return whole;
}

static void rememberFd(int fd, char* path)
{
    if (fd < 0 || fd >= kMaxFds) {
        free(path);
        return;
    }
    pthread_mutex_lock(&lock);
    free(fdPaths[fd]);
    fdPaths[fd] = path;
    pthread_mutex_unlock(&lock);
}

static void forgetFd(int fd) { rememberFd(fd, NULL); }

// The watched path of an fd, copied into `path`; 0 when it is not watched.
static int watchedFd(int fd, char* path, size_t size)
{
    ensureConfigured();
    int found = 0;
    pthread_mutex_lock(&lock);
    if (fd >= 0 && fd < kMaxFds && isWatched(fdPaths[fd]) && strlen(fdPaths[fd]) < size) {
        strcpy(path, fdPaths[fd]);
        found = 1;
    }
    pthread_mutex_unlock(&lock);
    return found;
}

static void note(const char* function, const char* path, long call, const char* how)
{
    if (logFile == NULL) {
        return;
    }
    const int fd = REAL(open)(logFile, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    char line[PATH_MAX + 128];
    const int n = snprintf(line, sizeof line, "%s #%ld on %s: %s\n", function, call, path, how);
    if (n > 0) {
        (void)!REAL(write)(fd, line, (size_t)n < sizeof line ? (size_t)n : sizeof line - 1);
    }
    REAL(close)(fd);
}

// `path` with the random part of a host's own name as '#'s, in `out`.
static const char* withoutTag(const char* path, char* out, size_t size)
{
    static const char prefix[] = ".modeler-host-";
    enum { kTag = 16 };
    const char* slash = strrchr(path, '/');
    const char* name = slash != NULL ? slash + 1 : path;
    const char* kind = strncmp(name, prefix, sizeof prefix - 1) == 0 ? name + sizeof prefix - 1 : NULL;
    const char* tag = kind != NULL ? strchr(kind, '.') : NULL;
    if (tag == NULL || strlen(tag) <= kTag + 1 || tag[kTag + 1] != '.' || strlen(path) >= size) {
        return path;
    }
    strcpy(out, path);
    memset(out + (tag + 1 - path), '#', kTag);
    return out;
}

// Counts a call of `function` on `path` and says how it is to fail, if at all.
static FailKind decide(const char* function, const char* given)
{
    ensureConfigured();
    char untagged[PATH_MAX];
    const char* path = given != NULL ? withoutTag(given, untagged, sizeof untagged) : NULL;
    if (!isWatched(path)) {
        return kFailNothing;
    }
    FailKind kind = kFailNothing;
    long call = 0;
    pthread_mutex_lock(&lock);
    int i = 0;
    while (i < siteCount && (strcmp(sites[i].function, function) != 0 || strcmp(sites[i].path, path) != 0)) {
        ++i;
    }
    if (i == siteCount && siteCount < kMaxSites) {
        sites[i].function = strdup(function);
        sites[i].path = strdup(path);
        ++siteCount;
    }
    if (i < siteCount) {
        ++sites[i].calls;
    }
    if (failKind != kFailNothing && strcmp(function, failFunction) == 0 &&
        (failPath == NULL || strcmp(path, failPath) == 0)) {
        call = ++hits;
        if (call == failCall || (failRepeats && call > failCall)) {
            kind = failKind;
        }
    }
    pthread_mutex_unlock(&lock);
    if (kind != kFailNothing) {
        note(function, path, call, kind == kFailShort ? "short" : strerror(failErrno));
    }
    return kind;
}

static FailKind decideFd(const char* function, int fd)
{
    char path[PATH_MAX];
    return watchedFd(fd, path, sizeof path) ? decide(function, path) : kFailNothing;
}

static FailKind decideStream(const char* function, FILE* stream)
{
    return stream != NULL ? decideFd(function, fileno(stream)) : kFailNothing;
}

static FailKind decideName(const char* function, int dirfd, const char* name)
{
    char* path = absolutePath(dirfd, name);
    const FailKind kind = decide(function, path);
    free(path);
    return kind;
}

// A stream whose flush failed: what it held is gone and ferror says so.
static void spoilStream(FILE* stream)
{
    __fpurge(stream);
    stream->_flags |= _IO_ERR_SEEN;
    errno = failErrno;
}

static int failWith(int result)
{
    errno = failErrno;
    return result;
}

// Written with the real functions: the counts file is no watched path, and
// this library's own would take the lock held here.
__attribute__((destructor)) static void writeCounts(void)
{
    if (countFile == NULL) {
        return;
    }
    FILE* out = REAL(fopen)(countFile, "a");
    if (out == NULL) {
        return;
    }
    pthread_mutex_lock(&lock);
    for (int i = 0; i < siteCount; ++i) {
        char line[2 * PATH_MAX];
        const int n = snprintf(line, sizeof line, "%s\t%s\t%ld\n", sites[i].function, sites[i].path, sites[i].calls);
        if (n > 0 && (size_t)n < sizeof line) {
            REAL(fwrite)(line, 1, (size_t)n, out);
        }
    }
    pthread_mutex_unlock(&lock);
    REAL(fclose)(out);
}

// ---------------------------------------------------------------------------
// Opening and closing.

static int openedAt(int dirfd, const char* name, int fd)
{
    if (fd >= 0) {
        rememberFd(fd, absolutePath(dirfd, name));
    }
    return fd;
}

static mode_t modeArgument(int flags, va_list args)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(args, int) : 0;
}

#define OPEN_AT(dirfd, path, call)                                                                                     \
    do {                                                                                                               \
        if (decideName("open", dirfd, path) != kFailNothing) {                                                         \
            return failWith(-1);                                                                                       \
        }                                                                                                              \
        return openedAt(dirfd, path, call);                                                                            \
    } while (0)

EXPORT int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    OPEN_AT(AT_FDCWD, path, REAL(open)(path, flags, mode));
}

EXPORT int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    OPEN_AT(AT_FDCWD, path, REAL(open64)(path, flags, mode));
}

EXPORT int openat(int dirfd, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    OPEN_AT(dirfd, path, REAL(openat)(dirfd, path, flags, mode));
}

EXPORT int openat64(int dirfd, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    OPEN_AT(dirfd, path, REAL(openat64)(dirfd, path, flags, mode));
}

// Closing fails after the fd is gone, as Linux's close does.
EXPORT int close(int fd)
{
    const FailKind kind = decideFd("close", fd);
    forgetFd(fd);
    const int result = REAL(close)(fd);
    return kind != kFailNothing ? failWith(-1) : result;
}

EXPORT FILE* fopen(const char* path, const char* mode)
{
    if (decideName("fopen", AT_FDCWD, path) != kFailNothing) {
        errno = failErrno;
        return NULL;
    }
    FILE* stream = REAL(fopen)(path, mode);
    if (stream != NULL) {
        rememberFd(fileno(stream), absolutePath(AT_FDCWD, path));
    }
    return stream;
}

EXPORT FILE* fopen64(const char* path, const char* mode)
{
    if (decideName("fopen", AT_FDCWD, path) != kFailNothing) {
        errno = failErrno;
        return NULL;
    }
    FILE* stream = REAL(fopen64)(path, mode);
    if (stream != NULL) {
        rememberFd(fileno(stream), absolutePath(AT_FDCWD, path));
    }
    return stream;
}

// A failed fdopen leaves the fd open, as the real one does.
EXPORT FILE* fdopen(int fd, const char* mode)
{
    if (decideFd("fdopen", fd) != kFailNothing) {
        errno = failErrno;
        return NULL;
    }
    return REAL(fdopen)(fd, mode);
}

EXPORT int fclose(FILE* stream)
{
    const FailKind kind = decideStream("fclose", stream);
    if (stream != NULL) {
        forgetFd(fileno(stream));
    }
    if (kind != kFailNothing) {
        __fpurge(stream);
        REAL(fclose)(stream);
        return failWith(EOF);
    }
    return REAL(fclose)(stream);
}

// ---------------------------------------------------------------------------
// Reading and writing on fds.

#define MOVE_BYTES(function, fd, count, call)                                                                          \
    do {                                                                                                               \
        const FailKind kind = decideFd(function, fd);                                                                  \
        if (kind == kFailErrno) {                                                                                      \
            return failWith(-1);                                                                                       \
        }                                                                                                              \
        if (kind == kFailShort) {                                                                                      \
            count /= 2;                                                                                                \
        }                                                                                                              \
        return call;                                                                                                   \
    } while (0)

EXPORT ssize_t read(int fd, void* buffer, size_t count)
{
    MOVE_BYTES("read", fd, count, REAL(read)(fd, buffer, count));
}

EXPORT ssize_t write(int fd, const void* buffer, size_t count)
{
    MOVE_BYTES("write", fd, count, REAL(write)(fd, buffer, count));
}

EXPORT ssize_t pread(int fd, void* buffer, size_t count, off_t offset)
{
    MOVE_BYTES("pread", fd, count, REAL(pread)(fd, buffer, count, offset));
}

EXPORT ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset)
{
    MOVE_BYTES("pread", fd, count, REAL(pread64)(fd, buffer, count, offset));
}

EXPORT ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset)
{
    MOVE_BYTES("pwrite", fd, count, REAL(pwrite)(fd, buffer, count, offset));
}

EXPORT ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset)
{
    MOVE_BYTES("pwrite", fd, count, REAL(pwrite64)(fd, buffer, count, offset));
}

#define FAIL_OR(function, fd, error, call)                                                                             \
    do {                                                                                                               \
        if (decideFd(function, fd) != kFailNothing) {                                                                  \
            return failWith(error);                                                                                    \
        }                                                                                                              \
        return call;                                                                                                   \
    } while (0)

EXPORT off_t lseek(int fd, off_t offset, int whence) { FAIL_OR("lseek", fd, -1, REAL(lseek)(fd, offset, whence)); }

EXPORT off64_t lseek64(int fd, off64_t offset, int whence)
{
    FAIL_OR("lseek", fd, -1, REAL(lseek64)(fd, offset, whence));
}

EXPORT int ftruncate(int fd, off_t length) { FAIL_OR("ftruncate", fd, -1, REAL(ftruncate)(fd, length)); }

EXPORT int ftruncate64(int fd, off64_t length) { FAIL_OR("ftruncate", fd, -1, REAL(ftruncate64)(fd, length)); }

EXPORT int fsync(int fd) { FAIL_OR("fsync", fd, -1, REAL(fsync)(fd)); }

EXPORT int fdatasync(int fd) { FAIL_OR("fsync", fd, -1, REAL(fdatasync)(fd)); }

// ---------------------------------------------------------------------------
// Streams.

EXPORT size_t fwrite(const void* data, size_t size, size_t items, FILE* stream)
{
    const FailKind kind = decideStream("fwrite", stream);
    if (kind == kFailErrno) {
        spoilStream(stream);
        return 0;
    }
    if (kind == kFailShort) {
        const size_t put = REAL(fwrite)(data, size, items / 2, stream);
        spoilStream(stream);
        errno = EIO;
        return put;
    }
    return REAL(fwrite)(data, size, items, stream);
}

EXPORT size_t fread(void* data, size_t size, size_t items, FILE* stream)
{
    const FailKind kind = decideStream("fread", stream);
    if (kind == kFailErrno) {
        stream->_flags |= _IO_ERR_SEEN;
        return (size_t)failWith(0);
    }
    return REAL(fread)(data, size, kind == kFailShort ? items / 2 : items, stream);
}

EXPORT int fputs(const char* text, FILE* stream)
{
    if (decideStream("fputs", stream) != kFailNothing) {
        spoilStream(stream);
        return EOF;
    }
    return REAL(fputs)(text, stream);
}

EXPORT int fputc(int c, FILE* stream)
{
    if (decideStream("fputc", stream) != kFailNothing) {
        spoilStream(stream);
        return EOF;
    }
    return REAL(fputc)(c, stream);
}

EXPORT int putc(int c, FILE* stream)
{
    if (decideStream("fputc", stream) != kFailNothing) {
        spoilStream(stream);
        return EOF;
    }
    return REAL(putc)(c, stream);
}

EXPORT int vfprintf(FILE* stream, const char* format, va_list args)
{
    if (decideStream("fprintf", stream) != kFailNothing) {
        spoilStream(stream);
        return -1;
    }
    return REAL(vfprintf)(stream, format, args);
}

EXPORT int fprintf(FILE* stream, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = vfprintf(stream, format, args);
    va_end(args);
    return result;
}

EXPORT int __isoc99_fscanf(FILE* stream, const char* format, ...)
{
    if (decideStream("fscanf", stream) != kFailNothing) {
        stream->_flags |= _IO_ERR_SEEN;
        return failWith(EOF);
    }
    va_list args;
    va_start(args, format);
    const int result = REAL(__isoc99_vfscanf)(stream, format, args);
    va_end(args);
    return result;
}

EXPORT int fflush(FILE* stream)
{
    if (decideStream("fflush", stream) != kFailNothing) {
        spoilStream(stream);
        return EOF;
    }
    return REAL(fflush)(stream);
}

// ---------------------------------------------------------------------------
// Names.

EXPORT int rename(const char* from, const char* to)
{
    if (decideName("rename", AT_FDCWD, to) != kFailNothing) {
        return failWith(-1);
    }
    return REAL(rename)(from, to);
}

EXPORT int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    if (decideName("rename", toFolder, to) != kFailNothing) {
        return failWith(-1);
    }
    return REAL(renameat)(fromFolder, from, toFolder, to);
}

EXPORT int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    if (decideName("rename", toFolder, to) != kFailNothing) {
        return failWith(-1);
    }
    return REAL(renameat2)(fromFolder, from, toFolder, to, flags);
}

EXPORT int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    if (decideName("link", toFolder, to) != kFailNothing) {
        return failWith(-1);
    }
    return REAL(linkat)(fromFolder, from, toFolder, to, flags);
}

EXPORT int unlinkat(int folder, const char* path, int flags)
{
    if (decideName("unlink", folder, path) != kFailNothing) {
        return failWith(-1);
    }
    return REAL(unlinkat)(folder, path, flags);
}

EXPORT int unlink(const char* path)
{
    if (decideName("unlink", AT_FDCWD, path) != kFailNothing) {
        return failWith(-1);
    }
    return REAL(unlink)(path);
}

EXPORT int mkdir(const char* path, mode_t mode)
{
    if (decideName("mkdir", AT_FDCWD, path) != kFailNothing) {
        return failWith(-1);
    }
    return REAL(mkdir)(path, mode);
}
