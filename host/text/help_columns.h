#pragma once
// The two columns of the host's help: a term (an option, a session command)
// indented on the left, what it means in a column of its own on the right.
// --help and the session language's description line up on the same column.

#include <cstddef>
#include <string>

// The column of --help and the session language.
constexpr std::size_t kHelpColumn = 24;

// One entry: "  TERM", padded to the column, then `meaning`, whose further
// lines (after each '\n') start at the column too. A term too long for its
// column gets a line of its own. Ends with a line end.
// `column`: another program's own (modeler-validate's).
std::string helpColumns(const std::string& term, const std::string& meaning, std::size_t column = kHelpColumn);
