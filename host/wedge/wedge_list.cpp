/*
 * Turns each command into one line through shellLine, with a newline after the last one too.
 */
#include "host/wedge/wedge_list.h"

#include "host/wedge/shell_words.h"

std::string wedgeListText(const std::vector<std::vector<std::string>>& commands)
{
    std::string text;
    for (const std::vector<std::string>& command : commands) {
        text += shellLine(command) + "\n";
    }
    return text;
}
