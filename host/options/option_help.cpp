/*
 * Fills an option's default into its help text, working on a copy.
 */
#include "host/options/option_help.h"

std::string helpWithDefault(const std::string& help, const std::string& defaultText)
{
    static const std::string kDefault = "{default}";
    std::string text = help;
    for (std::size_t at = text.find(kDefault); at != std::string::npos; at = text.find(kDefault, at)) {
        text.replace(at, kDefault.size(), defaultText);
        // Searching on from after the inserted text keeps a default that itself contains
        // "{default}" from being replaced endlessly.
        at += defaultText.size();
    }
    return text;
}
