/*
 * Turns the words of a session line into typed values, and those values back into words that read
 * the same way. Whether a word was quoted counts as much as its text: a quoted word is refused as
 * a number and taken as a label where a control is expected. readCount hands plain counts on to
 * readFrames, and readView passes its texts to parseCameraText and picks the message by the kind
 * of fault.
 */
#include "host/session/session_arguments.h"

#include <climits>

#include "host/session/parse_failure.h"
#include "host/text/number_parser.h"
#include "host/text/number_text.h"
#include "host/text/printable_text.h"
#include "host/text/quoted_text.h"

namespace {

bool isNumber(const SessionWord& word, double* value) { return !word.quoted && parseReal(word.text, value); }

}  // namespace

std::string ControlName::describe() const { return byId ? "id " + std::to_string(id) : shownQuoted(label); }

ControlName controlName(const SessionWord& word)
{
    ControlName name;
    long long id = 0;
    // An integer that does not fit an int is not Read, so it becomes a label instead of a cut-off
    // id.
    if (!word.quoted && parseInteger(word.text, INT_MIN, INT_MAX, &id) == IntegerText::Read) {
        name.byId = true;
        name.id = static_cast<int>(id);
    } else {
        name.label = word.text;
    }
    return name;
}

std::string controlText(const ControlName& name)
{
    // A label is quoted even when it is one plain word, so a control labelled "12" does not read
    // back as id 12.
    return name.byId ? std::to_string(name.id) : quotedText(name.label);
}

bool readValue(const SessionWord& word, double* value, std::string* text, std::string* error)
{
    if (!isNumber(word, value)) {
        return fail(error, shownQuoted(word.text) + " is not a number");
    }
    *text = word.text;
    return true;
}

bool readFrames(const SessionWord& word, long long least, long long* frames, std::string* error)
{
    // A least of 0 comes from seek, whose number names a frame counted from 0; the callers that
    // pass 1 ask for how many frames.
    const char* what = least == 0 ? "frame number" : "frame count";
    long long count = 0;
    const IntegerText read = word.quoted ? IntegerText::NotAnInteger
                                         : parseInteger(word.text, least, kMaxSessionFrames, &count);
    if (read == IntegerText::NotAnInteger) {
        return fail(error, shownQuoted(word.text) + " is not a " + what);
    }
    if (read == IntegerText::OutOfRange) {
        return fail(error, std::string(what) + " " + printableExcerpt(word.text) + " is outside " +
                               std::to_string(least) + ".." + std::to_string(kMaxSessionFrames));
    }
    *frames = count;
    return true;
}

bool readCount(const SessionWord& word, SessionCommand* command, std::string* error)
{
    const std::string& text = word.text;
    // "2.5s" loses its last letter and 2.5 is read as a real number. A lone "s" fails the size
    // test and goes on to readFrames, which refuses it.
    if (!word.quoted && text.size() > 1 && text.back() == 's') {
        const SessionWord number{text.substr(0, text.size() - 1), false};
        double seconds = 0;
        if (!isNumber(number, &seconds) || seconds <= 0) {
            return fail(error, shownQuoted(text) + " is not a positive number of seconds");
        }
        command->inSeconds = true;
        command->seconds = seconds;
        return true;
    }
    // A count read here is at least 1, which lets the commands tell a given length from none by
    // frames > 0.
    return readFrames(word, 1, &command->frames, error);
}

std::string countText(const SessionCommand& command)
{
    return command.inSeconds ? numberText(command.seconds) + "s" : std::to_string(command.frames);
}

bool readView(const std::vector<SessionWord>& words, const std::string& countFault, CameraChoice* camera,
              std::string* error)
{
    std::vector<std::string> texts;
    for (const SessionWord& word : words) {
        // Refused here because only the text is passed on: after this loop a quoted "10" would
        // look the same as a bare 10.
        if (word.quoted) {
            return fail(error, shownQuoted(word.text) + " is not a number");
        }
        texts.push_back(word.text);
    }
    CameraTextFault fault{};
    std::string problem;
    if (parseCameraText(texts, camera, &fault, &problem)) {
        return true;
    }
    switch (fault) {
    case CameraTextFault::Count: return fail(error, countFault);
    case CameraTextFault::Number: return fail(error, problem);
    case CameraTextFault::Limits: break;
    }
    return fail(error, "\"camera\": " + problem);
}

std::vector<std::string> viewWords(const CameraChoice& camera)
{
    if (camera.form == CameraChoice::Form::Fit) {
        return {"fit"};
    }
    std::vector<std::string> words = cameraWords(camera.view);
    // About the fitted view's target: its yaw, pitch and distance alone.
    words.resize(camera.form == CameraChoice::Form::Whole ? words.size() : 3);
    return words;
}
