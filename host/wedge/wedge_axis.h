#pragma once
// One axis of a wedge: a slider and the values it takes, from
// `--wedge LABEL=VALUES` where VALUES is a list (0,0.5,1) or LOW:HIGH:COUNT
// (0:1:5, both ends included).

#include <string>
#include <vector>

struct WedgeAxis {
    std::string label;
    std::vector<double> values;  // in the order given, none twice
};

// The most values one axis takes (the whole wedge has its own cap).
constexpr int kMaxAxisValues = 1000;

// False with `error` (without the option's name) saying what is wrong.
bool parseWedgeAxis(const std::string& text, WedgeAxis* axis, std::string* error);
