/*
 * Quotes words for a POSIX shell and joins them into one line.
 */
#include "host/wedge/shell_words.h"

namespace {

bool safe(unsigned char c)
{
    const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return letterOrDigit || c == '/' || c == '.' || c == '_' || c == '-' || c == '+' || c == ',' || c == ':' ||
           c == '@' || c == '%';
}

}  // namespace

std::string shellQuoted(const std::string& word)
{
    // An empty word must be quoted, or it would vanish from the line.
    bool bare = !word.empty();
    for (const char c : word) {
        bare = bare && safe(static_cast<unsigned char>(c));
    }
    if (bare) {
        return word;
    }
    std::string quoted = "'";
    for (const char c : word) {
        // Nothing can be escaped inside single quotes, so the quoting is closed, an escaped quote
        // added, and the quoting reopened: it's becomes 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string shellLine(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& word : words) {
        line += (line.empty() ? "" : " ") + shellQuoted(word);
    }
    return line;
}
