#include "host/abi/left_behind.h"

#include "host/abi/signal_safe_calls.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Two buffers: the text is written into the one not shown, then shown by
// one atomic store, so a handler that interrupts the writing reads the
// previous text whole.
char texts[2][2048] = {"", ""};
std::atomic<int> shown{0};

}  // namespace

void setLeftBehind(const std::string& text)
{
    const int next = 1 - shown.load();
    char* buffer = texts[next];
    const std::size_t length = std::min(text.size(), sizeof texts[next] - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    shown.store(next);
}

void putLeftBehind()
{
    const char* text = texts[shown.load()];
    if (text[0] != '\0') {
        putError("; ");
        putError(text);
    }
}

std::string leftBehindText() { return texts[shown.load()]; }
