/*
 * Picks each separator by the item's position; an empty list gives empty text.
 */
#include "host/text/listed_text.h"

std::string listedText(const std::vector<std::string>& items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    }
    return text;
}
