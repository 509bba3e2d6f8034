// Arbitrary bytes as a session script. The parser must never crash, and
// either accept the text with every command where the language allows it, or
// reject it as "NAME:LINE: message" naming its first bad line: a line of the
// text, such that the lines before it parse and the text up to it fails the
// same way. Any broken promise aborts, so libFuzzer keeps the input.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/session/session.h"
#include "host/session/session_parser.h"

namespace {

const std::string kName = "fuzz.session";
constexpr int kMaxFrames = 10000000;

void check(bool held, const char* broken)
{
    if (!held) {
        std::fprintf(stderr, "session_fuzzer: %s\n", broken);
        std::abort();
    }
}

// Lines as a line reader sees them: a last line without its line end counts.
long lineCount(const std::string& text)
{
    long count = 0;
    for (char c : text) {
        count += c == '\n';
    }
    return count + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

// The text's lines 1 .. n, each with its line end.
std::string firstLines(const std::string& text, long n)
{
    std::size_t end = 0;
    for (long i = 0; i < n && end < text.size(); ++i) {
        const std::size_t newline = text.find('\n', end);
        end = newline == std::string::npos ? text.size() : newline + 1;
    }
    return text.substr(0, end);
}

// The LINE of "NAME:LINE: message"; 0 when the error is not of that form.
long errorLine(const std::string& error)
{
    const std::string prefix = kName + ":";
    if (error.compare(0, prefix.size(), prefix) != 0) {
        return 0;
    }
    std::size_t i = prefix.size();
    long line = 0;
    while (i < error.size() && error[i] >= '0' && error[i] <= '9' && line < 1000000000L) {
        line = line * 10 + (error[i++] - '0');
    }
    const bool messageFollows = i > prefix.size() && error.compare(i, 2, ": ") == 0 && error.size() > i + 2;
    return messageFollows ? line : 0;
}

void checkAccepted(const Session& session, long lines)
{
    check(session.name == kName, "the session lost its name");
    for (std::size_t i = 0; i < session.files.size(); ++i) {
        const SessionFile& f = session.files[i];
        check(!f.name.empty() && f.name != "." && f.name != ".." && f.name.find('/') == std::string::npos &&
                  f.name.find('\0') == std::string::npos,
              "a file outside the work folder");
        check(f.text.empty() || f.text.back() == '\n', "a file's text does not end with a whole line");
        for (std::size_t j = 0; j < i; ++j) {
            check(session.files[j].name != f.name, "one file named twice");
        }
    }
    int previous = 0;
    for (const SessionCommand& c : session.commands) {
        check(c.line >= 1 && c.line <= lines, "a command's line is outside the text");
        check(c.line > previous, "commands out of line order");
        previous = c.line;
        switch (c.kind) {
        case CommandKind::Set: check(std::isfinite(c.value), "set with a value that is not finite"); break;
        case CommandKind::Edit:
            check(c.frames >= 1 && c.frames <= kMaxFrames, "edit with a frame count outside 1..10^7");
            break;
        case CommandKind::Play:
            if (c.inSeconds) {
                check(std::isfinite(c.seconds) && c.seconds > 0, "play with seconds not positive and finite");
            } else {
                check(c.frames >= 0 && c.frames <= kMaxFrames, "play with a frame count outside 0..10^7");
            }
            break;
        case CommandKind::Camera:
            check(c.camera.form == CameraChoice::Form::Fit ||
                      Camera::viewProblem(c.camera.view.yawDegrees, c.camera.view.pitchDegrees, c.camera.view.distance,
                                          c.camera.view.target)
                          .empty(),
                  "a camera view outside the camera's limits");
            break;
        default: break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const long lines = lineCount(text);
    Session session;
    std::string error;
    if (parseSession(text, kName, &session, &error)) {
        checkAccepted(session, lines);
        return 0;
    }

    const long bad = errorLine(error);
    check(bad >= 1, "an error not of the form NAME:LINE: message");
    check(bad <= lines, "an error's line number beyond the text's lines");
    Session before;
    std::string unexpected;
    check(parseSession(firstLines(text, bad - 1), kName, &before, &unexpected),
          "the error names a line after the first bad one");
    std::string again;
    check(!parseSession(firstLines(text, bad), kName, &before, &again) && again == error,
          "the named line alone does not fail the same way");
    return 0;
}
