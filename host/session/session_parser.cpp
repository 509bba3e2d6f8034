#include "host/session/session_parser.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "host/text/printable_text.h"
#include "host/session/session_language.h"

namespace {

// Session text quoted in a message (a long one cut short).
std::string quoted(const std::string& text) { return "'" + printableExcerpt(text) + "'"; }

struct Token {
    std::string text;
    bool quoted = false;
};

// Splits a line into blank-separated words and "quoted strings"; a # outside
// quotes ends the line. Returns false with `error` on an unterminated quote.
bool tokenize(const std::string& line, std::vector<Token>* tokens, std::string* error)
{
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            Token token;
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    token.text += line[i + 1];
                    i += 2;
                } else if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    token.text += line[i++];
                }
            }
            if (!closed) {
                *error = "unterminated quoted label";
                return false;
            }
            tokens->push_back(token);
        } else {
            Token token;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#' &&
                   line[i] != '"') {
                token.text += line[i++];
            }
            tokens->push_back(token);
        }
    }
    return true;
}

bool parseNumber(const Token& token, double* value)
{
    if (token.quoted || token.text.empty()) {
        return false;
    }
    char* end = nullptr;
    const double parsed = std::strtod(token.text.c_str(), &end);
    // The whole token must be the number: a NUL inside it would otherwise end
    // the text strtod sees and hide what follows. strtod's range error is no
    // fault here: a subnormal (1e-320) or one that rounds to 0 is a number,
    // and an overflow is caught as not finite.
    if (end != token.text.c_str() + token.text.size() || !std::isfinite(parsed)) {
        return false;
    }
    *value = parsed;
    return true;
}

bool parseInteger(const std::string& text, long* value)
{
    if (text.empty()) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size()) {
        return false;
    }
    *value = parsed;
    return true;
}

ControlName controlName(const Token& token)
{
    ControlName name;
    long id = 0;
    if (!token.quoted && parseInteger(token.text, &id) && id >= INT_MIN && id <= INT_MAX) {
        name.byId = true;
        name.id = static_cast<int>(id);
    } else {
        name.label = token.text;
    }
    return name;
}

class LineParser {
public:
    explicit LineParser(Session* session) : session_(session) {}

    // Returns false with `error` (the message without its location).
    bool parse(int line, const std::vector<Token>& words, std::string* error)
    {
        const std::string& verb = words[0].text;
        const std::size_t argc = words.size() - 1;
        SessionCommand command;
        command.line = line;
        if (words[0].quoted) {
            return fail(error, "a line starts with a command, not a quoted label");
        }
        if (verb == "file") {
            return parseFile(line, words, error);
        }
        pastFiles_ = true;
        if (verb == "set") {
            if (argc != 2) {
                return fail(error, "'set' takes a control and a value, as in: set \"start(X)\" 1.5");
            }
            command.kind = CommandKind::Set;
            command.control = controlName(words[1]);
            if (!parseNumber(words[2], &command.value)) {
                return fail(error, quoted(words[2].text) + " is not a number");
            }
            command.valueText = words[2].text;
        } else if (verb == "press" || verb == "release" || verb == "click") {
            if (argc != 1) {
                return fail(error, quoted(verb) + " takes one control, as in: " + verb + " save");
            }
            command.kind = verb == "press" ? CommandKind::Press
                           : verb == "release" ? CommandKind::Release
                                               : CommandKind::Click;
            command.control = controlName(words[1]);
        } else if (verb == "edit") {
            if (argc != 1) {
                return fail(error, "'edit' takes a frame count, as in: edit 10");
            }
            command.kind = CommandKind::Edit;
            if (!parseFrames(words[1], &command.frames, error)) {
                return false;
            }
        } else if (verb == "play") {
            command.kind = CommandKind::Play;
            if (argc > 1) {
                return fail(error, "'play' takes at most one count: play, play 120 or play 2.5s");
            }
            if (argc == 1 && !parsePlayCount(words[1], &command, error)) {
                return false;
            }
        } else if (verb == "pause" || verb == "rewind") {
            if (argc != 0) {
                return fail(error, quoted(verb) + " takes no arguments");
            }
            command.kind = verb == "pause" ? CommandKind::Pause : CommandKind::Rewind;
        } else if (verb == "camera") {
            command.kind = CommandKind::Camera;
            if (!parseCamera(words, &command.camera, error)) {
                return false;
            }
        } else {
            return fail(error, "unknown command " + quoted(verb) + " (known: " + sessionVerbs() + ")");
        }
        session_->commands.push_back(command);
        return true;
    }

private:
    static bool fail(std::string* error, const std::string& message)
    {
        *error = message;
        return false;
    }

    bool parseFile(int line, const std::vector<Token>& words, std::string* error)
    {
        if (pastFiles_) {
            return fail(error, "'file' lines must come before every other command");
        }
        if (words.size() < 2 || words.size() > 3) {
            return fail(error, "'file' takes a file name and at most one quoted line of text, as in: "
                               "file notes.txt \"1 2 3\"");
        }
        const std::string& name = words[1].text;
        // The session may write only into the work folder itself.
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
            name.find('\0') != std::string::npos) {
            return fail(error, quoted(name) + " is not a plain file name in the work folder (no '/', not '.' or '..')");
        }
        if (name.size() > NAME_MAX) {
            return fail(error, "a file name of " + std::to_string(name.size()) + " bytes (" + quoted(name) +
                                   "); a folder holds names of at most " + std::to_string(NAME_MAX));
        }
        if (words.size() == 3 && !words[2].quoted) {
            return fail(error, "a file's line of text is quoted, as in: file " + printableExcerpt(name) + " \"" +
                                   printableExcerpt(words[2].text) + "\"");
        }
        SessionFile* file = nullptr;
        for (SessionFile& known : session_->files) {
            file = known.name == name ? &known : file;
        }
        if (file == nullptr) {
            session_->files.push_back({name, "", line});
            file = &session_->files.back();
        }
        if (words.size() == 3) {
            file->text += words[2].text + "\n";
        }
        return true;
    }

    static bool parseFrames(const Token& token, int* frames, std::string* error)
    {
        long count = 0;
        if (token.quoted || !parseInteger(token.text, &count)) {
            return fail(error, quoted(token.text) + " is not a frame count");
        }
        if (count < 1 || count > kMaxSessionFrames) {
            return fail(error, "frame count " + printableExcerpt(token.text) + " is outside 1.." +
                                   std::to_string(kMaxSessionFrames));
        }
        *frames = static_cast<int>(count);
        return true;
    }

    static bool parsePlayCount(const Token& token, SessionCommand* command, std::string* error)
    {
        const std::string& text = token.text;
        if (!token.quoted && text.size() > 1 && text.back() == 's') {
            Token number{text.substr(0, text.size() - 1), false};
            double seconds = 0;
            if (!parseNumber(number, &seconds) || seconds <= 0) {
                return fail(error, quoted(text) + " is not a positive number of seconds");
            }
            command->inSeconds = true;
            command->seconds = seconds;
            return true;
        }
        return parseFrames(token, &command->frames, error);
    }

    static bool parseCamera(const std::vector<Token>& words, Camera* camera, std::string* error)
    {
        if (words.size() != 4 && words.size() != 7) {
            return fail(error, "'camera' takes YAW PITCH DISTANCE and at most a target TX TY TZ, as in: "
                               "camera 10 20 30");
        }
        double numbers[6] = {0, 0, 0, Camera::kPlatformCentre[0], Camera::kPlatformCentre[1],
                             Camera::kPlatformCentre[2]};
        for (std::size_t i = 1; i < words.size(); ++i) {
            if (!parseNumber(words[i], &numbers[i - 1])) {
                return fail(error, quoted(words[i].text) + " is not a number");
            }
        }
        const std::array<double, 3> target{numbers[3], numbers[4], numbers[5]};
        const std::string problem = Camera::viewProblem(numbers[0], numbers[1], numbers[2], target);
        if (!problem.empty()) {
            return fail(error, "'camera': " + problem);
        }
        *camera = Camera(numbers[0], numbers[1], numbers[2], target);
        return true;
    }

    Session* session_;
    bool pastFiles_ = false;
};

}  // namespace

std::string ControlName::describe() const
{
    return byId ? "id " + std::to_string(id) : "\"" + printableExcerpt(label) + "\"";
}

bool parseSession(const std::string& text, const std::string& name, Session* session, std::string* error)
{
    *session = Session();
    session->name = name;
    LineParser parser(session);
    // A byte-order mark is no part of the first line.
    static const std::string kByteOrderMark = "\xEF\xBB\xBF";
    std::istringstream lines(text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0
                                 ? text.substr(kByteOrderMark.size())
                                 : text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::vector<Token> words;
        std::string message;
        if (!tokenize(line, &words, &message) || (!words.empty() && !parser.parse(number, words, &message))) {
            *error = name + ":" + std::to_string(number) + ": " + message;
            return false;
        }
    }
    return true;
}
