/*
 * Cuts one line into words in a single left-to-right scan, noting for each whether it stood in
 * quotes, so that isKeyword() can tell a bare word from a label with the same text.
 */
#include "host/session/session_words.h"

// Appends to `words` without clearing it; on failure the words before the open quote are already
// there.
bool splitWords(const std::string& line, std::vector<SessionWord>* words, std::string* error)
{
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            SessionWord word;
            word.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                // A backslash before any other character is kept as it stands.
                if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    word.text += line[i + 1];
                    i += 2;
                } else if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    word.text += line[i++];
                }
            }
            if (!closed) {
                *error = "unterminated quoted label";
                return false;
            }
            words->push_back(word);
        } else {
            SessionWord word;
            // A quote or # ends a bare word even without a blank: a"b c"#d gives a, then b c.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#' &&
                   line[i] != '"') {
                word.text += line[i++];
            }
            words->push_back(word);
        }
    }
    return true;
}

bool isKeyword(const SessionWord& word, const char* text) { return !word.quoted && word.text == text; }
