/*
 * Turns arbitrary bytes into text for messages: printable ASCII and well-formed UTF-8 sequences
 * pass through, and each other byte becomes a four-character escape. The full conversion walks the
 * input once, asking the sequence test at a byte of 0x80 or above how far it may advance. The
 * excerpt picks its cut on the raw bytes and converts afterwards, so the limit counts input bytes,
 * and 80 control bytes still show as 320 characters.
 */
#include "host/text/printable_text.h"

#include <cstdio>
#include <string>

namespace {

// The length of the well-formed UTF-8 sequence of two or more bytes at
// `at`, or 0 when there is none (overlong forms and surrogates included).
std::size_t utf8Sequence(const std::string& text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 80 80 would be an overlong U+0000, so E0 needs A0 or more next; ED A0 would begin a
        // surrogate, so ED allows 9F at most.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        // F4 90 would lie past U+10FFFF, the last code point.
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length test comes first, so a sequence cut off by the end of the text gives 0 before its
    // missing bytes are looked at.
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

}  // namespace

std::string printableText(const std::string& bytes)
{
    std::string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        const std::size_t sequence = c >= 0x80 ? utf8Sequence(bytes, i) : 0;
        if (sequence > 0) {
            out.append(bytes, i, sequence);
            i += sequence;
            continue;
        }
        // Four characters and the terminating null.
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
        out += escaped;
        ++i;
    }
    return out;
}

std::string printableExcerpt(const std::string& bytes)
{
    if (bytes.size() <= kMaxExcerptBytes) {
        return printableText(bytes);
    }
    std::size_t cut = kMaxExcerptBytes;
    // bytes[cut] is the first byte left out. If it has the form 10xxxxxx, the cut is inside a
    // character: with a two-byte character at 79 and 80, the cut moves to 79 and the character is
    // dropped whole.
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) {
        --cut;  // back to the start of the character cut through
    }
    return printableText(bytes.substr(0, cut)) + "... (" + std::to_string(bytes.size()) + " bytes)";
}
