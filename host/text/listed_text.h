#pragma once
// Items as a sentence lists them: "a", "a and b", "a, b and c".

#include <string>
#include <vector>

std::string listedText(const std::vector<std::string>& items);
