/*
 * Asks the kernel, through Landlock, to refuse this process's writes outside one folder, and keeps
 * one line of text saying whether that worked. fenced() finds the kernel's Landlock version,
 * builds a ruleset for the write accesses that version knows, adds the allowed paths and then
 * applies it. A failing step leaves the process unfenced and becomes the reason in the line, which
 * writeFence() hands out later.
 */
#include "host/validate/write_fence.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Every write-like access of each Landlock version, newest last.
unsigned long long writeAccesses(long abi)
{
    unsigned long long access = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                                LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
                                LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                                LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO |
                                LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
#ifdef LANDLOCK_ACCESS_FS_REFER
    // The #ifdef covers older kernel headers, the version test an older running kernel: a ruleset
    // naming an access the kernel does not know is refused as a whole.
    if (abi >= 2) {
        access |= LANDLOCK_ACCESS_FS_REFER;
    }
#endif
#ifdef LANDLOCK_ACCESS_FS_TRUNCATE
    if (abi >= 3) {
        access |= LANDLOCK_ACCESS_FS_TRUNCATE;
    }
#endif
    return access;
}

bool allow(int ruleset, const char* path, unsigned long long access)
{
    // O_PATH is enough, since the descriptor only names the place in the file tree. It can be
    // closed once the rule is added.
    const int fd = open(path, O_PATH | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    landlock_path_beneath_attr rule{};
    rule.allowed_access = access;
    rule.parent_fd = fd;
    const long made = syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
    close(fd);
    return made == 0;
}

std::string& fenceLine()
{
    static std::string line = "writes are watched, not fenced";
    return line;
}

std::string fenced(const std::string& folder);

}  // namespace

const std::string& writeFence() { return fenceLine(); }

std::string fenceWritesTo(const std::string& folder)
{
    fenceLine() = fenced(folder);
    return fenceLine();
}

namespace {

std::string fenced(const std::string& folder)
{
    // With no attributes and the version flag this call creates nothing and returns the highest
    // Landlock version supported.
    const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1) {
        return std::string("writes are watched, not fenced: this kernel has no Landlock (") + std::strerror(errno) +
               ")";
    }
    landlock_ruleset_attr attributes{};
    // Only accesses listed here are restricted, so reading stays free everywhere.
    attributes.handled_access_fs = writeAccesses(abi);
    const int ruleset = static_cast<int>(syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0));
    if (ruleset < 0) {
        return std::string("writes are watched, not fenced: Landlock refused a ruleset (") + std::strerror(errno) + ")";
    }
    // Under /dev existing devices can be opened for writing, but files can be neither created nor
    // removed.
    const bool made = allow(ruleset, folder.c_str(), attributes.handled_access_fs) &&
                      allow(ruleset, "/dev", LANDLOCK_ACCESS_FS_WRITE_FILE);
    // An unprivileged process must give up gaining privileges before the kernel lets it restrict
    // itself, so the order matters.
    const bool fenced = made && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                        syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
    // Kept because close() may overwrite errno before the message is made.
    const int saved = errno;
    close(ruleset);
    if (!fenced) {
        return std::string("writes are watched, not fenced: Landlock did not take the rules (") + std::strerror(saved) +
               ")";
    }
    return "writes outside " + folder + " are refused (Landlock ABI " + std::to_string(abi) + ")";
}

}  // namespace
