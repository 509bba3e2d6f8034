/*
 * Decodes a whole GIF with giflib, then draws its frames in order on one canvas of the file's
 * screen size and stores a copy of that canvas after each. Pixels a frame leaves undrawn keep the
 * colour of earlier frames. The output is cleared once decoding has succeeded, so a file that
 * cannot be decoded leaves the caller's frames as they were.
 */
#include "tests/host/support/gif_reader.h"

#include <gif_lib.h>

#include <algorithm>

bool readGif(const std::string& path, GifFrames* out, std::string* error)
{
    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    if (gif == nullptr) {
        *error = "cannot read " + path + ": " + GifErrorString(code);
        return false;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        *error = "cannot read " + path + ": " + GifErrorString(gif->Error);
        DGifCloseFile(gif, &code);
        return false;
    }
    out->frames.clear();
    out->delaysCs.clear();
    out->globalPalette = gif->SColorMap != nullptr;
    Image canvas(gif->SWidth, gif->SHeight);
    // Alpha is set once, here, because the frame loop writes red, green and blue alone.
    for (std::size_t i = 3; i < canvas.rgba.size(); i += 4) {
        canvas.rgba[i] = 255;
    }
    for (int k = 0; k < gif->ImageCount; ++k) {
        const SavedImage& saved = gif->SavedImages[k];
        GraphicsControlBlock control{};
        // A frame without a graphics control extension leaves the block as set here; a zeroed one
        // would make colour 0 transparent.
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, k, &control);
        const ColorMapObject* map = saved.ImageDesc.ColorMap != nullptr ? saved.ImageDesc.ColorMap : gif->SColorMap;
        if (map == nullptr) {
            *error = "cannot read " + path + ": frame " + std::to_string(k) + " has no colour table";
            DGifCloseFile(gif, &code);
            return false;
        }
        const GifImageDesc& d = saved.ImageDesc;
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                const int index = saved.RasterBits[static_cast<std::size_t>(y) * d.Width + x];
                const int cx = d.Left + x, cy = d.Top + y;
                // A frame 10 wide at Left 95 on a canvas 100 wide draws its columns 0 to 4 and
                // skips the rest.
                if (index == control.TransparentColor || index >= map->ColorCount || cx >= canvas.width ||
                    cy >= canvas.height) {
                    continue;
                }
                std::uint8_t* p = canvas.pixel(cx, cy);
                p[0] = map->Colors[index].Red;
                p[1] = map->Colors[index].Green;
                p[2] = map->Colors[index].Blue;
            }
        }
        out->frames.push_back(canvas);
        out->delaysCs.push_back(control.DelayTime);
    }
    DGifCloseFile(gif, &code);
    return true;
}
