#include "animation/waypoints.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "model/controls.h"
#include "model/host_readers.h"
#include "model/model_state.h"

namespace {

// "%f" fits in this many characters for any finite double (DBL_MAX has 309
// digits before the point, six after, and a sign).
constexpr int kMaxNumberText = 320;

// Switches the calling thread to the C locale while it lives, so the numbers
// of the file are written and read with a decimal point whatever locale the
// host set for itself; the host's own locale is back when it ends. The C
// locale object is the C library's own, so nothing is allocated here.
class CNumbers {
public:
    CNumbers() : previous_(uselocale(cLocale())) {}
    ~CNumbers() { uselocale(previous_); }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    static locale_t cLocale()
    {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
        return c;  // a null locale leaves the thread's as it is
    }
    locale_t previous_;
};

// A call interrupted by a signal, or told to try again, is made again a few
// times: such an error says nothing about the file, and giving up at once
// would lose a record without cause. Other errors stand.
constexpr int kTriesOnTransientError = 4;

template <typename Call>
auto retryTransient(Call call)
{
    auto result = call();
    for (int tries = 1; result < 0 && (errno == EINTR || errno == EAGAIN) && tries < kTriesOnTransientError; ++tries) {
        result = call();
    }
    return result;
}

// Opens "temp.txt" with flags, keeping it only if it is a regular file; -1
// otherwise, and whatever is there stays as it is. The open never blocks (a
// FIFO would wait for its other end), and a FIFO or device is closed again
// unread and unwritten: a read from it could wait for ever, and a write could
// block or go nowhere. A symbolic link is followed, as the user may mean it to be.
int openRegularFile(int flags, struct stat* st)
{
    const int fd = retryTransient(
        [flags] { return open(kWaypointFileName, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666); });
    if (fd < 0) {
        return -1;
    }
    if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool readNumber(std::FILE* file, double& out) { return std::fscanf(file, "%lf", &out) == 1; }

bool isFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A save that could put down only part of its record (the disk full, a file
// size limit) takes that part away again: a half record would shift every
// number read after it. The part starts where this write began; the file is
// cut there only while it still ends with the part, so that a record another
// writer appended after it is not cut off with it. False where the part stays.
bool cutBackPartialWrite(int fd, ssize_t written)
{
    const off_t end = lseek(fd, 0, SEEK_CUR);
    struct stat st;
    return end >= written && fstat(fd, &st) == 0 && st.st_size == end &&
           retryTransient([&] { return ftruncate(fd, end - written); }) == 0;
}

// The record goes to whatever file is named "temp.txt" now (a file renamed or
// deleted since init keeps nothing of later saves), in one write in append
// mode: the kernel puts it at the end of the file as one piece, so another
// host saving into the same file at once can neither tear it nor write over
// it. A record appended right after text that does not end in whitespace (a
// file written by hand, say) would run its first number into the last one
// there and spoil both, so a line end goes first, in the same write. A last
// byte that cannot be read is taken for no whitespace: a line end too many
// is harmless, one too few glues two numbers together.
void appendRecord(double x, double y, double z)
{
    struct stat st;
    const int fd = openRegularFile(O_RDWR | O_APPEND | O_CREAT, &st);
    if (fd < 0) {
        return;  // nowhere to write; the waypoint is still stored
    }
    CNumbers cNumbers;
    char text[1 + 3 * kMaxNumberText + 3];
    int length = 0;
    char last = 0;
    if (st.st_size > 0 && (retryTransient([&] { return pread(fd, &last, 1, st.st_size - 1); }) != 1 ||
                           !std::isspace(static_cast<unsigned char>(last)))) {
        text[length++] = '\n';
    }
    const int n = std::snprintf(text + length, sizeof text - length, "%f %f %f\n ", x, y, z);
    if (n > 0 && static_cast<std::size_t>(n) < sizeof text - length) {
        length += n;
        const ssize_t written = retryTransient([&] { return write(fd, text, static_cast<std::size_t>(length)); });
        if (written > 0 && written < length) {
            cutBackPartialWrite(fd, written);
        }
    }
    close(fd);
}

}  // namespace

void openWaypointFile()
{
    // The stream only reads: saves write by name. A file that cannot be
    // written can still be loaded.
    struct stat st;
    const int fd = openRegularFile(O_RDONLY, &st);
    if (fd < 0) {
        return;
    }
    waypointFile = fdopen(fd, "r");
    if (waypointFile == nullptr) {
        close(fd);
    }
}

void closeWaypointFile()
{
    if (waypointFile != nullptr) {
        std::fclose(waypointFile);
        waypointFile = nullptr;
    }
}

void loadWaypoints()
{
    if (fileLoaded) {
        return;
    }
    if (!buttonState(kReadFileButton)) {
        return;
    }
    CNumbers cNumbers;
    while (waypointFile != nullptr && waypointCount < kMaxWaypoints) {
        Vector3 w;  // components a short record lacks stay 0
        if (!readNumber(waypointFile, w.x)) {
            break;
        }
        // A record cut short still counts, so these two reads go unchecked.
        readNumber(waypointFile, w.y);
        readNumber(waypointFile, w.z);
        if (!isFinite(w)) {
            break;  // "nan" or "inf" would send the creature nowhere
        }
        waypoints[waypointCount] = w;
        ++waypointCount;
    }
    fileLoaded = true;
}

void recordWaypoint()
{
    const bool pressed = buttonState(kSaveButton);
    if (!pressed) {
        saveLatched = false;
    }
    if (pressed && !saveLatched) {
        // Each slider is asked for in turn: first for the record, then again
        // for the stored waypoint.
        const double fileX = sliderValue(kStartX);
        const double fileY = sliderValue(kStartY);
        const double fileZ = sliderValue(kStartZ) - sceneDepthOffset;
        // A place with nan or inf in it is not saved: its record could never
        // be loaded, and loading would stop at it, before every record saved
        // after it.
        if (isFinite(Vector3(fileX, fileY, fileZ))) {
            appendRecord(fileX, fileY, fileZ);
            if (waypointFile != nullptr) {
                // The model's stream stands at the end of the file after a
                // save, so a "read file" after it loads nothing.
                std::fseek(waypointFile, 0, SEEK_END);
            }
            if (waypointCount < kMaxWaypoints) {
                const double x = sliderValue(kStartX);
                const double y = sliderValue(kStartY);
                const double z = sliderValue(kStartZ) - sceneDepthOffset;
                waypoints[waypointCount] = Vector3(x, y, z);
                ++waypointCount;
            }
        }
        saveLatched = true;
    }
}
