/*
 * Judges whether output files are complete by their endings as well as their contents. A GIF must
 * end in its trailer byte and decode; a trace must end in a line end and have every row at full
 * width.
 */
#include "tests/host/support/whole_outputs.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "tests/host/support/gif_reader.h"
#include "tests/host/support/host_process.h"
#include "tests/support/temp_dir.h"

int wholeGifFrames(const std::string& path)
{
    const std::string bytes = readTextFile(path);
    GifFrames gif;
    std::string error;
    if (bytes.empty() || bytes.back() != 0x3B || !readGif(path, &gif, &error)) {
        return -1;
    }
    return static_cast<int>(gif.frames.size());
}

int wholeTraceFrames(const std::string& path)
{
    const std::string text = readTextFile(path);
    if (text.empty() || text.back() != '\n') {
        return -1;
    }
    int frames = 0;
    for (const std::string& row : lines(text)) {
        // Ten commas make eleven fields, in the header as in the rows.
        if (std::count(row.begin(), row.end(), ',') != 10) {
            return -1;
        }
        if (row.rfind("frame,", 0) != 0) {
            // stoi stops at the first comma, so a last row starting "41," gives 42 frames.
            frames = std::stoi(row) + 1;
        }
    }
    return frames;
}

void waitForLines(const std::string& path, std::size_t count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Reaching the deadline returns without a signal, so callers must check the file themselves.
    while (lines(readTextFile(path)).size() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
