/*
 * Builds a variation's argument list from the shared base words, with the wedge's name filled in,
 * followed by its slider settings.
 */
#include "host/wedge/variation_command.h"

#include "host/wedge/wedge_path.h"

std::vector<std::string> variationCommand(const std::vector<std::string>& base, const Variation& variation)
{
    std::vector<std::string> command;
    command.reserve(base.size() + 2 * variation.settings.size());
    for (const std::string& word : base) {
        command.push_back(withWedge(word, variation.name));
    }
    for (const SliderSetting& setting : variation.settings) {
        command.push_back("--set");
        // Label and value form one argument, unquoted because this is a word list.
        command.push_back(setting.label + "=" + setting.text);
    }
    return command;
}
