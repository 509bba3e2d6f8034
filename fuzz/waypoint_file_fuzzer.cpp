// Arbitrary bytes as "temp.txt", read by "read file" and then added to by one
// "save", in two editing frames as the frame driver runs them. Any broken
// promise aborts, so libFuzzer keeps the input:
//   - loading: waypointCount stays within 0..50, every stored waypoint is
//     finite, no slot past the list is written, fileLoaded is set, and the
//     file's bytes are exactly what they were;
//   - the save: the waypoint is stored (unless the list is full), the loaded
//     ones stay as they were, and the file holds its old bytes followed by
//     exactly one record of the slider values, standing apart from the old
//     text, so nothing that was there is lost or changed; and the model's
//     stream stands at the file's end.
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "animation/waypoints.h"
#include "model/controls.h"
#include "model/host_callbacks.h"
#include "model/model_state.h"

namespace {

std::string privateDirectory;  // holds this process's "temp.txt"
std::string startDirectory;    // where libFuzzer's paths are relative to

bool savePressed = false;
bool readFilePressed = false;
double startX = 0, startY = 0, startZ = 0;

double stubSliderValue(int, int controlId)
{
    switch (controlId) {
    case kStartX: return startX;
    case kStartY: return startY;
    case kStartZ: return startZ;
    default: return 0.0;
    }
}

bool stubButtonState(int, int controlId)
{
    return (controlId == kSaveButton && savePressed) || (controlId == kReadFileButton && readFilePressed);
}

[[noreturn]] void fail(const char* broken)
{
    std::fprintf(stderr, "waypoint_file_fuzzer: %s\n", broken);
    // Back where libFuzzer was started, so the crash input lands beside it.
    if (chdir(startDirectory.c_str()) != 0) {
        std::perror("chdir");
    }
    std::abort();
}

void check(bool held, const char* broken)
{
    if (!held) {
        fail(broken);
    }
}

std::string readWholeFile(const char* name)
{
    std::string text;
    std::FILE* file = std::fopen(name, "rb");
    check(file != nullptr, "cannot read temp.txt back");
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, n);
    }
    std::fclose(file);
    return text;
}

void writeWholeFile(const char* name, const std::string& text)
{
    std::FILE* file = std::fopen(name, "wb");
    check(file != nullptr, "cannot write temp.txt");
    check(std::fwrite(text.data(), 1, text.size(), file) == text.size(), "cannot write temp.txt");
    check(std::fclose(file) == 0, "cannot write temp.txt");
}

// The model back to its values at load, answering through the stubs.
void resetModelState()
{
    closeWaypointFile();
    restoreLoadValues();
    hostCallbacks.getSliderValue = stubSliderValue;
    hostCallbacks.getButtonState = stubButtonState;
}

std::uint64_t fnv1a(const std::uint8_t* data, std::size_t size)
{
    std::uint64_t h = 14695981039346656037ull;
    for (std::size_t i = 0; i < size; ++i) {
        h = (h ^ data[i]) * 1099511628211ull;
    }
    return h;
}

// Slider positions from the input's hash, so a run replays from its input:
// mostly on the panel's 0.01 grid, now and then far outside it (a host need
// not clamp), where "%f" writes hundreds of digits.
void chooseSliders(std::uint64_t h)
{
    double* sliders[3] = {&startX, &startY, &startZ};
    for (double* s : sliders) {
        const unsigned pick = h & 0xffu;
        h = h * 6364136223846793005ull + 1442695040888963407ull;
        if (pick < 224) {
            *s = -10.0 + static_cast<double>((h >> 33) % 1501) * 0.01;
        } else {
            *s = std::ldexp(static_cast<double>(h >> 11) / 9007199254740992.0 - 0.5, static_cast<int>(pick - 224) * 32);
        }
        h = h * 6364136223846793005ull + 1442695040888963407ull;
    }
}

std::string formatRecord(double x, double y, double z)
{
    std::vector<char> text(3 * 400);
    const int n = std::snprintf(text.data(), text.size(), "%f %f %f\n ", x, y, z);
    check(n > 0 && static_cast<std::size_t>(n) < text.size(), "record does not fit the check's buffer");
    return std::string(text.data(), static_cast<std::size_t>(n));
}

void removePrivateDirectory()
{
    std::remove((privateDirectory + "/" + kWaypointFileName).c_str());
    rmdir(privateDirectory.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) {
        std::perror("getcwd");
        std::exit(1);
    }
    startDirectory = cwd;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/waypoint-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    privateDirectory = pattern;
    std::atexit(removePrivateDirectory);

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The file name is relative to the current directory, as the host runs it.
    check(chdir(privateDirectory.c_str()) == 0, "cannot enter the private directory");
    const std::string before(reinterpret_cast<const char*>(data), size);
    writeWholeFile(kWaypointFileName, before);

    resetModelState();
    openWaypointFile();  // as init does
    check(waypointFile != nullptr, "the existing temp.txt did not open");

    // Editing frame 1: "read file" down.
    readFilePressed = true;
    savePressed = false;
    loadWaypoints();
    recordWaypoint();
    check(fileLoaded, "fileLoaded not set by read file");
    check(waypointCount >= 0 && waypointCount <= kMaxWaypoints, "waypointCount outside 0..50");
    for (int i = 0; i < waypointCount; ++i) {
        check(std::isfinite(waypoints[i].x) && std::isfinite(waypoints[i].y) && std::isfinite(waypoints[i].z),
              "a stored waypoint is not finite");
    }
    for (int i = waypointCount; i < kMaxWaypoints; ++i) {
        check(waypoints[i].x == 0.0 && waypoints[i].y == 0.0 && waypoints[i].z == 0.0,
              "a slot past the list was written");
    }
    check(readWholeFile(kWaypointFileName) == before, "loading changed the file");

    // Editing frame 2: "read file" released, "save" down.
    const int loaded = waypointCount;
    Vector3 loadedWaypoints[kMaxWaypoints];
    std::memcpy(loadedWaypoints, waypoints, sizeof waypoints);
    chooseSliders(fnv1a(data, size));
    readFilePressed = false;
    savePressed = true;
    loadWaypoints();
    recordWaypoint();

    const Vector3 saved(startX, startY, startZ - sceneDepthOffset);
    if (loaded < kMaxWaypoints) {
        check(waypointCount == loaded + 1, "the save did not store one waypoint");
        check(waypoints[loaded].x == saved.x && waypoints[loaded].y == saved.y && waypoints[loaded].z == saved.z,
              "the save stored another point than the sliders'");
    } else {
        check(waypointCount == kMaxWaypoints, "the save stored beyond the 50th slot");
    }
    check(std::memcmp(loadedWaypoints, waypoints, sizeof(Vector3) * static_cast<std::size_t>(loaded)) == 0,
          "the save changed a loaded waypoint");

    const std::string record = formatRecord(saved.x, saved.y, saved.z);
    const std::string after = readWholeFile(kWaypointFileName);
    check(after.size() >= before.size() && after.compare(0, before.size(), before) == 0,
          "the save lost or changed the file's old text");
    std::string appended = after.substr(before.size());
    // Old text ending in a number must not run into the record's first one.
    const bool endsInToken = !before.empty() && !std::isspace(static_cast<unsigned char>(before.back()));
    if (endsInToken) {
        check(!appended.empty() && std::isspace(static_cast<unsigned char>(appended[0])),
              "the record was glued to the old text's last token");
        appended.erase(0, 1);
    }
    check(appended == record, "the file did not gain exactly one well-formed record");
    // A "read file" after the save would find nothing: the stream stands at the end.
    check(std::fgetc(waypointFile) == EOF, "the model's stream is not at the file's end after the save");

    closeWaypointFile();
    check(chdir(startDirectory.c_str()) == 0, "cannot go back to the start directory");
    return 0;
}
