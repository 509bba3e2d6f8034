#include "host/text/quoted_text.h"

#include "host/text/printable_text.h"

namespace {

// The text between the quotes: " and \ escaped by a backslash.
std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

}  // namespace

std::string quotedText(const std::string& text) { return "\"" + escaped(text) + "\""; }

std::string shownQuoted(const std::string& text) { return "\"" + printableExcerpt(escaped(text)) + "\""; }
