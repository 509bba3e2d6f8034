#pragma once
// `--wedge-list FILE`: one self-contained command line per variation, in
// the wedge's order, for GNU parallel (`parallel < FILE`, or over machines
// with `--sshlogin`) or any job runner that runs lines of a shell.

#include <string>
#include <vector>

std::string wedgeListText(const std::vector<std::vector<std::string>>& commands);
