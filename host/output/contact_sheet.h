#pragma once
// A contact sheet: evenly spaced frames of a run, shrunk and laid out in a
// grid on one picture, the first and the last frame included. Each cell is
// labelled in its top left corner with its frame number and animation time,
// "#123 t=2.050s", in the built-in bitmap font (left off a cell too small for it).

#include <string>
#include <vector>

#include "host/frame/image.h"

class ContactSheet {
public:
    static constexpr int kGap = 4;  // pixels between and around the cells

    // totalFrames: frames the sheet is spread over, frames firstFrame,
    // firstFrame + 1, ... of the run. count: cells wanted (at most
    // totalFrames). Each cell is the frame shrunk by `shrink` (a whole number,
    // averaging shrink x shrink blocks).
    ContactSheet(long long totalFrames, int count, int columns, int frameWidth, int frameHeight, int shrink,
                 long long firstFrame = 0);

    // The size of the sheet those arguments make, without making it.
    struct Size {
        long long width = 0, height = 0;
    };
    static Size sizeFor(long long totalFrames, int count, int columns, int frameWidth, int frameHeight, int shrink);

    // The frame index shown in each cell, in order.
    const std::vector<long long>& frames() const { return frames_; }
    // Whether frame `index` goes on the sheet.
    bool wants(long long index) const;
    // Puts frame `index`, drawn at animation time `seconds`, into its
    // cell(s), labelled; frames not wanted are ignored.
    void add(long long index, const Image& frame, double seconds);

    struct Cell {
        int x = 0, y = 0, width = 0, height = 0;  // where the cell lies on the sheet
    };
    Cell cell(int slot) const;

    // A cell's label text, and where its plate (dark, behind the text) lies.
    static std::string label(long long index, double seconds);
    Cell labelPlate(int slot, const std::string& text) const;
    int labelScale() const { return cellWidth_ >= 240 ? 2 : 1; }
    const Image& sheet() const { return sheet_; }

private:
    std::vector<long long> frames_;
    int columns_;
    int cellWidth_;
    int cellHeight_;
    int shrink_;
    Image sheet_;
};
