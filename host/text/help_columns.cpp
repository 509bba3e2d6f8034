/*
 * Lays out one help entry as two columns of text.
 */
#include "host/text/help_columns.h"

std::string helpColumns(const std::string& term, const std::string& meaning, std::size_t column)
{
    // At column 24 a term of 20 characters still fits; 21 push the meaning to the next line.
    std::string text = "  " + term;
    // At least two blanks between the columns.
    text += text.size() + 2 > column ? "\n" + std::string(column, ' ') : std::string(column - text.size(), ' ');
    for (char c : meaning) {
        text += c;
        if (c == '\n') {
            text += std::string(column, ' ');
        }
    }
    return text + "\n";
}
