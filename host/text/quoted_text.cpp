#include "host/text/quoted_text.h"

#include "host/text/printable_text.h"

std::string quotedText(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

std::string shownQuoted(const std::string& text) { return printableText(quotedText(text)); }
