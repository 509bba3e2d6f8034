/*
 * Builds a wedge's sheet from tiles that are already on disk. The manifest comes from the caller
 * or is read from a folder first. An animated path is handed to the animation writer; otherwise
 * the tiles' pictures are read, composed into one grid and written as a PNG.
 */
#include "host/wedge/wedge_gather.h"

#include "host/output/png_file.h"
#include "host/text/listed_text.h"
#include "host/wedge/tile_reading.h"
#include "host/wedge/wedge_animation.h"
#include "host/wedge/wedge_sheet.h"

bool writeWedgeSheet(const WedgeManifest& manifest, const std::string& sheetPath, std::string* error)
{
    if (isAnimatedSheet(sheetPath)) {
        return writeWedgeAnimation(manifest, sheetPath, error);
    }
    std::vector<WedgeTile> tiles;
    std::vector<std::string> problems;
    for (const ManifestTile& entry : manifest.tiles) {
        WedgeTile tile;
        std::string problem;
        // An animation's tiles are folders of frames: the picture is its last.
        const std::string picture = manifest.frames.animated() ? tileFramePath(entry.path, manifest.frames.last)
                                                               : entry.path;
        if (!readTile(picture, &tile.picture, &problem)) {
            // Reading goes on after a bad tile so that one attempt names them all. The tile is
            // still added below, which keeps the total in the message right, but with a problem
            // noted nothing is composed.
            problems.push_back(problem);
        }
        tile.lines = entry.lines;
        tiles.push_back(std::move(tile));
    }
    if (!problems.empty()) {
        *error = "no wedge sheet: " + std::to_string(problems.size()) + " of " + std::to_string(tiles.size()) +
                 " tiles cannot be read (did their variations finish?): " + listedText(problems);
        return false;
    }
    Image sheet;
    return composeWedgeSheet(tiles, manifest.columns, &sheet, error) && writePng(sheetPath, sheet, error);
}

bool gatherWedge(const std::string& folder, const std::string& sheetPath, std::string* error)
{
    WedgeManifest manifest;
    return readWedgeManifest(manifestPath(folder), &manifest, error) && writeWedgeSheet(manifest, sheetPath, error);
}
