#include "host/file/file_attributes.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include "host/file/retried_calls.h"

namespace {

// The bytes a list or value call of `size` needs: it may grow between the
// two calls, so the second is tried again with the new size.
bool readSized(const std::function<ssize_t(char*, std::size_t)>& read, std::vector<char>* bytes)
{
    for (int tries = 0; tries < 4; ++tries) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0) {
            return false;
        }
        bytes->assign(static_cast<std::size_t>(size), '\0');
        const ssize_t got = read(bytes->data(), bytes->size());
        if (got >= 0) {
            bytes->resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) {
            return false;
        }
    }
    return false;
}

bool copyAttribute(int from, int to, const char* name)
{
    std::vector<char> value;
    if (!readSized([&](char* data, std::size_t size) { return fgetxattr(from, name, data, size); }, &value)) {
        return errno == ENODATA;  // gone since it was listed
    }
    return fsetxattr(to, name, value.data(), value.size(), 0) == 0;
}

bool copyExtendedAttributes(int from, int to)
{
    std::vector<char> names;
    if (!readSized([&](char* data, std::size_t size) { return flistxattr(from, data, size); }, &names)) {
        return errno == ENOTSUP;  // a file system without them has none to keep
    }
    for (std::size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
        if (!copyAttribute(from, to, names.data() + at)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool copyFileAttributes(int from, int to)
{
    struct stat was {};
    struct stat now {};
    if (fstat(from, &was) != 0 || fstat(to, &now) != 0) {
        return false;
    }
    // The owner first: giving a file away clears its set-user-ID bits, which
    // the mode then sets again.
    if ((was.st_uid != now.st_uid || was.st_gid != now.st_gid) &&
        retriedCall([&] { return fchown(to, was.st_uid, was.st_gid); }) != 0) {
        return false;
    }
    // The ACL (an attribute) comes after the mode, which it sets as well.
    return retriedCall([&] { return fchmod(to, was.st_mode & 07777); }) == 0 && copyExtendedAttributes(from, to);
}
