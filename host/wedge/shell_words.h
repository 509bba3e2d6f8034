#pragma once
// Command lines written for a shell to run (the wedge list, the batch
// script): each word quoted so that the shell hands it over unchanged.

#include <string>
#include <vector>

// 'word', a quote inside as '\''; a word of only safe characters stays bare.
std::string shellQuoted(const std::string& word);

// The words quoted and joined by blanks.
std::string shellLine(const std::vector<std::string>& words);
