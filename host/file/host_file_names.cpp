/*
 * Builds and recognises the names of files the host puts beside a user's. hostFileName joins
 * prefix, kind, tag and name, and isHostFileNameFor checks an entry by building its name again, so
 * the two depend on one layout and one tag length.
 */
#include "host/file/host_file_names.h"

#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>

namespace {

constexpr char kPrefix[] = ".modeler-host-";
constexpr std::size_t kTagLength = 16;

// Random bytes from the kernel; where it gives none, the clock and the
// process, which O_EXCL still keeps from ever taking a name already there.
void randomBytes(unsigned char* bytes, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = getrandom(bytes + got, size - got, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::uint64_t mix = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(getpid()) << 32U);
    for (std::size_t k = got; k < size; ++k) {
        mix = mix * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top byte is taken because the low bits of such a multiply-and-add sequence repeat
        // soonest.
        bytes[k] = static_cast<unsigned char>(mix >> 56U);
    }
}

}  // namespace

bool isHostFileName(const std::string& name) { return name.compare(0, sizeof kPrefix - 1, kPrefix) == 0; }

std::string randomNameTag()
{
    static const char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    unsigned char bytes[kTagLength];
    randomBytes(bytes, sizeof bytes);
    std::string tag;
    for (const unsigned char byte : bytes) {
        // The 36 characters divide 256 byte values unevenly: 0 to 3 come from eight values each,
        // the others from seven.
        tag += kLetters[byte % (sizeof kLetters - 1)];
    }
    return tag;
}

std::string hostFileName(const std::string& kind, const std::string& tag, const std::string& name)
{
    std::string made = kPrefix + kind + "." + tag + "." + name;
    if (made.size() > NAME_MAX) {
        // Cutting at the end shortens the user's name first, so the prefix and tag survive.
        made.resize(NAME_MAX);
    }
    return made;
}

bool isHostFileNameFor(const std::string& entry, const std::string& kind, const std::string& name)
{
    // For kind "kept" this head is 19 characters, so the tag fills 19 to 34 and a dot must stand
    // at 35. The size test below keeps that index in range, and building the name again lets a cut
    // name match too.
    const std::string head = kPrefix + kind + ".";
    const std::size_t tagEnd = head.size() + kTagLength;
    return entry.size() > tagEnd && entry.compare(0, head.size(), head) == 0 && entry[tagEnd] == '.' &&
           entry == hostFileName(kind, entry.substr(head.size(), kTagLength), name);
}
