#include "host/session/session_parser.h"

#include <climits>
#include <sstream>

#include "host/controls/camera_text.h"
#include "host/session/session_language.h"
#include "host/text/number_parser.h"
#include "host/text/printable_text.h"
#include "host/text/quoted_text.h"

namespace {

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

// A quoted word is a label, never a number.
bool parseNumber(const Token& token, double* value) { return !token.quoted && parseReal(token.text, value); }

ControlName controlName(const Token& token)
{
    ControlName name;
    long long id = 0;
    if (!token.quoted && parseInteger(token.text, INT_MIN, INT_MAX, &id) == IntegerText::Read) {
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
                return fail(error, "\"set\" takes a control and a value, as in: set \"start(X)\" 1.5");
            }
            command.kind = CommandKind::Set;
            command.control = controlName(words[1]);
            if (!parseNumber(words[2], &command.value)) {
                return fail(error, shownQuoted(words[2].text) + " is not a number");
            }
            command.valueText = words[2].text;
        } else if (verb == "press" || verb == "release" || verb == "click") {
            if (argc != 1) {
                return fail(error, shownQuoted(verb) + " takes one control, as in: " + verb + " save");
            }
            command.kind = verb == "press"     ? CommandKind::Press
                           : verb == "release" ? CommandKind::Release
                                               : CommandKind::Click;
            command.control = controlName(words[1]);
        } else if (verb == "edit") {
            if (argc != 1) {
                return fail(error, "\"edit\" takes a frame count, as in: edit 10");
            }
            command.kind = CommandKind::Edit;
            if (!parseFrames(words[1], 1, &command.frames, error)) {
                return false;
            }
        } else if (verb == "play") {
            command.kind = CommandKind::Play;
            if (argc > 1) {
                return fail(error, "\"play\" takes at most one count: play, play 120 or play 2.5s");
            }
            if (argc == 1 && !parseCount(words[1], &command, error)) {
                return false;
            }
        } else if (verb == "pause" || verb == "rewind") {
            if (argc != 0) {
                return fail(error, shownQuoted(verb) + " takes no arguments");
            }
            command.kind = verb == "pause" ? CommandKind::Pause : CommandKind::Rewind;
        } else if (verb == "seek") {
            if (argc != 1) {
                return fail(error, "\"seek\" takes a frame number, as in: seek 120");
            }
            command.kind = CommandKind::Seek;
            if (!parseFrames(words[1], 0, &command.frames, error)) {
                return false;
            }
        } else if (verb == "camera") {
            command.kind = CommandKind::Camera;
            std::vector<Token> view = words;
            if (!view.back().quoted && view.back().text == "over") {
                return fail(error, "\"over\" takes a count of frames or seconds, as in: camera 10 20 30 over 2s");
            }
            if (view.size() >= 2 && !view[view.size() - 2].quoted && view[view.size() - 2].text == "over") {
                if (!parseCount(view.back(), &command, error)) {
                    return false;
                }
                view.resize(view.size() - 2);
            }
            if (!parseCamera(view, &command.camera, error)) {
                return false;
            }
        } else {
            return fail(error, "unknown command " + shownQuoted(verb) + " (known: " + sessionVerbs() + ")");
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
            return fail(error, "\"file\" lines must come before every other command");
        }
        if (words.size() < 2 || words.size() > 3) {
            return fail(error, "\"file\" takes a file name and at most one quoted line of text, as in: "
                               "file notes.txt \"1 2 3\"");
        }
        const std::string& name = words[1].text;
        // The session may write only into the work folder itself.
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
            name.find('\0') != std::string::npos) {
            return fail(error, shownQuoted(name) +
                                   " is not a plain file name in the work folder (no \"/\", not \".\" or \"..\")");
        }
        if (name.size() > NAME_MAX) {
            return fail(error, "a file name of " + std::to_string(name.size()) + " bytes (" + shownQuoted(name) +
                                   "); a folder holds names of at most " + std::to_string(NAME_MAX));
        }
        if (words.size() == 3 && !words[2].quoted) {
            return fail(error, "a file's line of text is quoted, as in: file " + printableExcerpt(name) + " " +
                                   shownQuoted(words[2].text));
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

    // A count from `least` (a seek's frame number may be 0) to kMaxSessionFrames.
    static bool parseFrames(const Token& token, long long least, int* frames, std::string* error)
    {
        const char* what = least == 0 ? "frame number" : "frame count";
        long long count = 0;
        const IntegerText read = token.quoted ? IntegerText::NotAnInteger
                                              : parseInteger(token.text, least, kMaxSessionFrames, &count);
        if (read == IntegerText::NotAnInteger) {
            return fail(error, shownQuoted(token.text) + " is not a " + what);
        }
        if (read == IntegerText::OutOfRange) {
            return fail(error, std::string(what) + " " + printableExcerpt(token.text) + " is outside " +
                                   std::to_string(least) + ".." + std::to_string(kMaxSessionFrames));
        }
        *frames = static_cast<int>(count);
        return true;
    }

    // A play's or a camera move's length: N frames or T seconds.
    static bool parseCount(const Token& token, SessionCommand* command, std::string* error)
    {
        const std::string& text = token.text;
        if (!token.quoted && text.size() > 1 && text.back() == 's') {
            Token number{text.substr(0, text.size() - 1), false};
            double seconds = 0;
            if (!parseNumber(number, &seconds) || seconds <= 0) {
                return fail(error, shownQuoted(text) + " is not a positive number of seconds");
            }
            command->inSeconds = true;
            command->seconds = seconds;
            return true;
        }
        return parseFrames(token, 1, &command->frames, error);
    }

    static bool parseCamera(const std::vector<Token>& words, CameraChoice* camera, std::string* error)
    {
        std::vector<std::string> texts;
        for (std::size_t i = 1; i < words.size(); ++i) {
            if (words[i].quoted) {
                return fail(error, shownQuoted(words[i].text) + " is not a number");
            }
            texts.push_back(words[i].text);
        }
        CameraTextFault fault{};
        std::string problem;
        if (parseCameraText(texts, camera, &fault, &problem)) {
            return true;
        }
        switch (fault) {
        case CameraTextFault::Count:
            return fail(error, "\"camera\" takes YAW PITCH DISTANCE and at most a target TX TY TZ, as in: "
                               "camera 10 20 30");
        case CameraTextFault::Number: return fail(error, problem);
        case CameraTextFault::Limits: break;
        }
        return fail(error, "\"camera\": " + problem);
    }

    Session* session_;
    bool pastFiles_ = false;
};

}  // namespace

std::string ControlName::describe() const { return byId ? "id " + std::to_string(id) : shownQuoted(label); }

bool parseSession(const std::string& text, const std::string& name, Session* session, std::string* error)
{
    *session = Session();
    session->name = name;
    LineParser parser(session);
    // A byte-order mark is no part of the first line.
    static const std::string kByteOrderMark = "\xEF\xBB\xBF";
    std::istringstream lines(
        text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0 ? text.substr(kByteOrderMark.size()) : text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::vector<Token> words;
        std::string message;
        if (!tokenize(line, &words, &message) || (!words.empty() && !parser.parse(number, words, &message))) {
            *error = name;
            *error += ":" + std::to_string(number) + ": " + message;
            return false;
        }
    }
    return true;
}
