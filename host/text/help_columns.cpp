/*
 * Lays out one help entry by padding with blanks up to a fixed column.
 */
#include "host/text/help_columns.h"

namespace {

constexpr std::size_t kColumn = 24;

}  // namespace

std::string helpColumns(const std::string& term, const std::string& meaning)
{
    // A 20-character term makes 22 with the indent and gets 2 blanks; 21 characters push the
    // meaning onto the next line.
    std::string text = "  " + term;
    // At least two blanks between the columns.
    text += text.size() + 2 > kColumn ? "\n" + std::string(kColumn, ' ') : std::string(kColumn - text.size(), ' ');
    for (char c : meaning) {
        text += c;
        if (c == '\n') {
            text += std::string(kColumn, ' ');
        }
    }
    return text + "\n";
}
