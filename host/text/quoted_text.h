#pragma once
// Text quoted as the host writes it back, in the session language's own form:
// in double quotes, with " and \ escaped by a backslash. A label quoted in a
// message can be pasted into a session as it stands.

#include <string>

// Exact: a session reads it back as `text`, byte for byte (so `text` must
// hold no line end, which would split the line). For recordings.
std::string quotedText(const std::string& text);

// For messages: quotedText, with bytes that would not print then shown \xNN
// (printableText), and a long text cut to its start with its length
// (printableExcerpt), so a message about a 16 MiB label stays one short line.
// Text with such bytes cannot be written in a session in any case; the \xNN
// stays apart from a label's own backslashes, which show as \\.
std::string shownQuoted(const std::string& text);
