#pragma once
// A count with its noun, singular for one: "1 frame", "0 frames", "3 calls".

#include <string>

// `noun` is the singular; the plural adds an s, as every noun the host
// counts does.
std::string countedNoun(long long count, const std::string& noun);
