#include "host/window/window_help.h"

#include <sstream>

#include "host/window/key_bindings.h"
#include "host/window/view_mouse.h"

namespace {

// "Space plays or pauses, R rewinds, …": a row with the same help as the
// one before it is listed with it ("Esc or Ctrl+Q quits").
std::string keysText()
{
    std::string text;
    const std::vector<KeyBinding>& bindings = keyBindings();
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        text += keyName(bindings[i]);
        const bool last = i + 1 == bindings.size();
        if (!last && std::string(bindings[i + 1].help) == bindings[i].help) {
            text += " or ";
            continue;
        }
        text += std::string(" ") + bindings[i].help + (last ? "" : ", ");
    }
    return text;
}

// Greedy: as many words on a line as fit in `columns`.
std::string wrapped(const std::string& text, std::size_t columns)
{
    std::istringstream words(text);
    std::string lines;
    std::string line;
    for (std::string word; words >> word;) {
        if (!line.empty() && line.size() + 1 + word.size() > columns) {
            lines += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return lines + line;
}

}  // namespace

std::string windowInputHelp(std::size_t columns)
{
    const std::string text = "Keys: " + keysText() + ". Mouse: " + kViewMouseHelp + ".";
    return columns > 0 ? wrapped(text, columns) : text;
}
