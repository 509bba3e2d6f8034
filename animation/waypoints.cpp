#include "animation/waypoints.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "model/controls.h"
#include "model/host_readers.h"
#include "model/model_state.h"

namespace {

bool readNumber(std::FILE* file, double& out) { return std::fscanf(file, "%lf", &out) == 1; }

bool isFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A record appended right after text that does not end in whitespace (a file
// written by hand, say) would run its first number into the last one there
// and spoil both; a line end goes between them. Leaves the stream at the end.
void separateFromTextBefore(std::FILE* file)
{
    if (std::fseek(file, -1, SEEK_END) == 0) {
        const int last = std::fgetc(file);
        std::fseek(file, 0, SEEK_END);  // a write after a read needs a seek in between
        if (last != EOF && !std::isspace(last)) {
            std::fputc('\n', file);
        }
    } else {
        std::fseek(file, 0, SEEK_END);
    }
}

// The model's stream serves reads and writes alike; writing at the end keeps
// the record from landing over text not yet read, and the flush puts the
// record on disk at once (and makes a later read on the stream well-defined:
// it starts at the end and finds nothing).
void appendRecord(double x, double y, double z)
{
    std::FILE* file = waypointFile;
    const bool borrowed = file == nullptr;
    if (borrowed) {
        file = std::fopen(kWaypointFileName, "a+");
        if (file == nullptr) {
            return;  // nowhere to write; the waypoint is still stored
        }
    }
    separateFromTextBefore(file);
    std::fprintf(file, "%f ", x);
    std::fprintf(file, "%f ", y);
    std::fprintf(file, "%f\n ", z);
    if (borrowed) {
        std::fclose(file);
    } else {
        std::fflush(file);
    }
}

}  // namespace

void openWaypointFile() { waypointFile = std::fopen(kWaypointFileName, "r+"); }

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
