#pragma once
// A wedge: the cross product of its axes, one variation per combination, laid
// out as a grid. The first axis runs along the rows (its values are the
// columns), the second down the columns; further axes repeat the block of
// rows, so variation k sits at column k % columns, row k / columns.

#include <string>
#include <vector>

#include "host/wedge/slider_setting.h"
#include "host/wedge/wedge_axis.h"

// The most variations one wedge makes: each is a process and a tile, and a
// wedge past this is a typo more often than a plan. Larger studies are
// several wedges.
constexpr long long kMaxWedgeVariations = 1000;

struct Variation {
    std::vector<SliderSetting> settings;  // one per axis, in the axes' order
    std::string name;                     // "unawareness=0.5,delay=3", safe for a file name
};

struct Wedge {
    std::vector<Variation> variations;  // the first axis varying fastest
    int columns = 0;
    int rows = 0;
};

// False with `error` for no axis, an axis repeated, an empty product or more
// than kMaxWedgeVariations.
bool wedgeProduct(const std::vector<WedgeAxis>& axes, Wedge* wedge, std::string* error);

// A variation's settings as a line for people: "unawareness=0.5 delay=3".
std::string variationText(const Variation& variation);
