/*
 * Writes a wedge's layout as text and reads it back. manifestText and the reading functions must
 * agree on the format: a fixed first line, then lines told apart by their leading word, with tabs
 * between a tile's path and its label lines. The reader hands each later line to readLine, which
 * adds to the manifest as it goes, and stops at the first bad one. The manifest may then be partly
 * filled, so it counts only when the result is true.
 */
#include "host/wedge/wedge_manifest.h"

#include <fstream>
#include <sstream>

#include "host/text/number_parser.h"
#include "host/text/number_text.h"
#include "host/wedge/wedge_product.h"

namespace {

// Written and compared whole, so a change here makes manifests already on disk unreadable.
constexpr const char* kFirstLine = "modeler-host wedge";

std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> parts;
    std::istringstream in(line);
    // An empty field between two tabs is kept, but a tab at the very end adds none, and an empty
    // line gives no parts at all, which readLine tests for.
    for (std::string part; std::getline(in, part, '\t');) {
        parts.push_back(part);
    }
    return parts;
}

bool readColumns(const std::string& line, WedgeManifest* manifest, std::string* problem)
{
    long long columns = 0;
    // 8 is the length of "columns ", which readLine has matched.
    if (parseInteger(line.substr(8), 1, kMaxWedgeVariations, &columns) != IntegerText::Read) {
        *problem = "wants columns N, N from 1 to " + std::to_string(kMaxWedgeVariations);
        return false;
    }
    manifest->columns = static_cast<int>(columns);
    return true;
}

bool readFrames(const std::string& line, WedgeManifest* manifest, std::string* problem)
{
    std::istringstream in(line.substr(7));
    std::string first, last, step, every, fps, more;
    in >> first >> last >> step >> every >> fps >> more;
    constexpr long long kMost = 1LL << 40;
    long long numbers[4] = {};
    WedgeFrames& frames = manifest->frames;
    // The integers are held aside until every check has passed; only the step goes straight into
    // the manifest.
    const bool read = parseInteger(first, 0, kMost, &numbers[0]) == IntegerText::Read &&
                      parseInteger(last, 0, kMost, &numbers[1]) == IntegerText::Read && numbers[0] <= numbers[1] &&
                      parseReal(step, &frames.step) && frames.step > 0 &&
                      parseInteger(every, 1, 1000, &numbers[2]) == IntegerText::Read &&
                      parseInteger(fps, 0, 1000, &numbers[3]) == IntegerText::Read && more.empty();
    if (!read) {
        *problem = "wants frames FIRST LAST STEP GIF_EVERY VIDEO_FPS";
        return false;
    }
    // FIRST is at least 0 and LAST is not below it, so animated() is true from here on.
    frames.first = numbers[0];
    frames.last = numbers[1];
    frames.gifEvery = static_cast<int>(numbers[2]);
    frames.videoFps = static_cast<int>(numbers[3]);
    return true;
}

bool readLine(const std::string& line, WedgeManifest* manifest, std::string* problem)
{
    // Searching back from position 0 can match only there, so this tests the prefix without
    // scanning the line.
    if (line.rfind("columns ", 0) == 0) {
        return readColumns(line, manifest, problem);
    }
    if (line.rfind("frames ", 0) == 0) {
        return readFrames(line, manifest, problem);
    }
    const std::vector<std::string> parts = fields(line);
    // "tile " has 5 characters, so a first part no longer than that has no path.
    if (line.rfind("tile ", 0) != 0 || parts.empty() || parts[0].size() <= 5) {
        *problem = "wants columns N, frames ... or tile PATH<TAB>LABEL...";
        return false;
    }
    ManifestTile tile;
    tile.path = parts[0].substr(5);
    tile.lines.assign(parts.begin() + 1, parts.end());
    manifest->tiles.push_back(tile);
    // Tested after the tile is added: exactly the limit passes, one more fails.
    if (manifest->tiles.size() > static_cast<std::size_t>(kMaxWedgeVariations)) {
        *problem = "more than " + std::to_string(kMaxWedgeVariations) + " tiles";
        return false;
    }
    return true;
}

}  // namespace

std::string manifestPath(const std::string& folder) { return folder + "/wedge.txt"; }

std::string manifestText(const WedgeManifest& manifest)
{
    std::string text = std::string(kFirstLine) + "\ncolumns " + std::to_string(manifest.columns) + "\n";
    const WedgeFrames& frames = manifest.frames;
    // Single pictures get no frames line; the reader then leaves `last` at -1, which animated()
    // takes as no animation.
    if (frames.animated()) {
        text += "frames " + std::to_string(frames.first) + " " + std::to_string(frames.last) + " " +
                numberText(frames.step) + " " + std::to_string(frames.gifEvery) + " " +
                std::to_string(frames.videoFps) + "\n";
    }
    for (const ManifestTile& tile : manifest.tiles) {
        text += "tile " + tile.path;
        for (const std::string& line : tile.lines) {
            // Tabs and newlines separate and are not escaped, so neither a path nor a label line
            // may hold one.
            text += "\t" + line;
        }
        text += "\n";
    }
    return text;
}

bool readWedgeManifest(const std::string& path, WedgeManifest* manifest, std::string* error)
{
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path + ": no such file, or it cannot be opened";
        return false;
    }
    std::string line;
    if (!std::getline(in, line) || line != kFirstLine) {
        *error = "cannot read " + path + ": not a wedge's manifest (its first line is not \"" +
                 std::string(kFirstLine) + "\")";
        return false;
    }
    *manifest = WedgeManifest();
    std::string problem;
    // The first line is already read, so counting starts at 2 and the number in a message is the
    // line's place in the file.
    for (int number = 2; std::getline(in, line); ++number) {
        if (!readLine(line, manifest, &problem)) {
            *error = path;
            *error += ":" + std::to_string(number) + ": " + problem;
            return false;
        }
    }
    if (manifest->tiles.empty()) {
        *error = path + ": no tile";
        return false;
    }
    return true;
}
