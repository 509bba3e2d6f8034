#pragma once
// A session line split into its words: blank-separated words and "quoted
// strings" (in which \" and \\ stand for " and \); a # outside quotes ends
// the line.

#include <string>
#include <vector>

struct SessionWord {
    std::string text;
    bool quoted = false;
};

// False with `error` on an unterminated quote.
bool splitWords(const std::string& line, std::vector<SessionWord>* words, std::string* error);

// Whether `word` is `text` written bare: a keyword, never a quoted label.
bool isKeyword(const SessionWord& word, const char* text);
