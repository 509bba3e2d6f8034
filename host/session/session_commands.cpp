/*
 * Holds the table of session commands and the parse, step and record functions its rows point to.
 * A row's parse fills a SessionCommand from a line's words or, for file lines, adds to the
 * session; its steps function turns the command into calls on a StepMaker, and its record function
 * gives the words that write it back. The lookups by verb and by kind, the list of verbs and
 * commandLine all work from that one table. The parse functions index the words directly, so the
 * number of words must be checked against the row's arguments first.
 */
#include "host/session/session_commands.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

#include "host/session/parse_failure.h"
#include "host/session/session_arguments.h"
#include "host/session/session_steps.h"
#include "host/text/number_text.h"
#include "host/text/printable_text.h"
#include "host/text/quoted_text.h"

namespace {

using Words = std::vector<SessionWord>;
using Record = std::vector<std::string>;

// As many words as a line holds.
constexpr std::size_t kAny = SIZE_MAX;

// What a command of no arguments reads, plays or writes.
bool parseNothing(const Words& /*words*/, SessionCommand* /*command*/, Session* /*session*/, std::string* /*error*/)
{
    // The rows that use this allow 0 words after the verb, so extra words are refused by the count
    // check before it is called.
    return true;
}
Record recordNothing(const SessionCommand& /*command*/) { return {}; }

// file NAME ["TEXT"]: a line of one of the session's files.

// A file name as a `file` line reads it back: bare when it is one plain
// word, else quoted (a blank would split it, a # end the line).
std::string fileName(const std::string& name)
{
    const bool bare = name.find_first_of(" \t\r#\"\\") == std::string::npos;
    return bare ? name : quotedText(name);
}

// The session may write only into the work folder itself.
bool plainFileName(const std::string& name, std::string* error)
{
    // A "/" would lead into another folder, and a NUL would end the path early once it is used as
    // a C string.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos) {
        return fail(error,
                    shownQuoted(name) + " is not a plain file name in the work folder (no \"/\", not \".\" or \"..\")");
    }
    if (name.size() > NAME_MAX) {
        return fail(error, "a file name of " + std::to_string(name.size()) + " bytes (" + shownQuoted(name) +
                               "); a folder holds names of at most " + std::to_string(NAME_MAX));
    }
    return true;
}

// Finds the file by name or appends an empty one, so several lines can build up one file. The
// pointer leads into session->files and may dangle once another file is appended; use it at once,
// as parseFile does. The line stored is that of the first line naming the file.
SessionFile* sessionFile(Session* session, const std::string& name, int line)
{
    for (SessionFile& known : session->files) {
        if (known.name == name) {
            return &known;
        }
    }
    session->files.push_back({name, "", line});
    return &session->files.back();
}

bool parseFile(const Words& words, SessionCommand* command, Session* session, std::string* error)
{
    const std::string& name = words[1].text;
    if (!plainFileName(name, error)) {
        return false;
    }
    if (words.size() == 3 && !words[2].quoted) {
        return fail(error, "a file's line of text is quoted, as in: file " + printableExcerpt(name) + " " +
                               shownQuoted(words[2].text));
    }
    // Comes after the checks, so a refused line adds no file. A line with a name alone still makes
    // the file, with empty text.
    SessionFile* file = sessionFile(session, name, command->line);
    if (words.size() == 3) {
        // Each text gets its own line end: "a" and then "b" make "a\nb\n". fileLines relies on the
        // text ending this way.
        file->text += words[2].text + "\n";
    }
    return true;
}

// set CONTROL VALUE
bool parseSet(const Words& words, SessionCommand* command, Session* /*session*/, std::string* error)
{
    command->control = controlName(words[1]);
    return readValue(words[2], &command->value, &command->valueText, error);
}
void setSteps(const SessionCommand& command, StepMaker* make)
{
    make->add(SessionStep::SetSlider).value = command.value;
}
// Written from the parsed number, not from valueText, which holds the spelling the user typed.
Record recordSet(const SessionCommand& command) { return {controlText(command.control), numberText(command.value)}; }

// press, release and click CONTROL
bool parseControl(const Words& words, SessionCommand* command, Session* /*session*/, std::string* /*error*/)
{
    // Cannot fail: a word that is no integer is a label, and nothing here looks the control up.
    command->control = controlName(words[1]);
    return true;
}
Record recordControl(const SessionCommand& command) { return {controlText(command.control)}; }
void pressSteps(const SessionCommand& /*command*/, StepMaker* make)
{
    // No release is added, so the button stays down through the frames that follow until a release
    // or a click ends it.
    make->add(SessionStep::SetButton).pressed = true;
}
void releaseSteps(const SessionCommand& /*command*/, StepMaker* make)
{
    make->add(SessionStep::SetButton).pressed = false;
}
void clickSteps(const SessionCommand& command, StepMaker* make)
{
    pressSteps(command, make);
    // Without this frame, press and release would both take effect before the same frame, and no
    // picture would be drawn with the button down. The frame after the release shows it up again.
    make->frames(1);
    releaseSteps(command, make);
    make->frames(1);
}

// edit N
bool parseEdit(const Words& words, SessionCommand* command, Session* /*session*/, std::string* error)
{
    return readFrames(words[1], 1, &command->frames, error);
}
void editSteps(const SessionCommand& command, StepMaker* make)
{
    // Stops the clock before the frames are added, so time stands still in all of them. Nothing
    // here starts it again: it stays stopped until a later play.
    make->add(SessionStep::Pause);
    make->frames(command.frames);
}
Record recordFrames(const SessionCommand& command) { return {std::to_string(command.frames)}; }

// play, play N, play Ts
bool parsePlay(const Words& words, SessionCommand* command, Session* /*session*/, std::string* error)
{
    // A bare play succeeds without touching the command's frames or inSeconds, which is how
    // recordPlay recognises it.
    return words.size() == 1 || readCount(words[1], command, error);
}
void playSteps(const SessionCommand& command, StepMaker* make)
{
    make->add(SessionStep::Play);
    make->frames(make->framesOf(command));
}
Record recordPlay(const SessionCommand& command)
{
    // A given frame count is at least 1, so 0 frames and no seconds means the bare form. "play
    // 120" gives the one word "120", a bare play gives none.
    return command.inSeconds || command.frames > 0 ? Record{countText(command)} : Record{};
}

// pause, rewind
void pauseSteps(const SessionCommand& /*command*/, StepMaker* make) { make->add(SessionStep::Pause); }
void rewindSteps(const SessionCommand& /*command*/, StepMaker* make) { make->add(SessionStep::Rewind); }

// seek N
bool parseSeek(const Words& words, SessionCommand* command, Session* /*session*/, std::string* error)
{
    // The least is 0 here, not 1 as for counts, because the first frame is number 0.
    return readFrames(words[1], 0, &command->frames, error);
}
void seekSteps(const SessionCommand& command, StepMaker* make)
{
    // The step carries the number of the frame to go back to; the single frame added after it is
    // the drawing of that frame.
    make->add(SessionStep::Seek).frames = command.frames;
    make->frames(1);
}

// camera VIEW [over N | over Ts [ease]]

// The move's words at the end of a camera line: "over COUNT" and at most an
// "ease" after them, taken off `view`.
bool readMove(Words* view, SessionCommand* command, std::string* error)
{
    // The move is taken off from the back, the ease first. In `10 20 30 over 2s ease` there are 6
    // words, so the word looked at is number 3 counted from 0, "over", and the ease is accepted.
    // The size test comes first because with fewer than 3 words that index would wrap around.
    if (!view->empty() && isKeyword(view->back(), "ease")) {
        if (view->size() < 3 || !isKeyword((*view)[view->size() - 3], "over")) {
            return fail(error, "\"ease\" follows a move's count, as in: camera 10 20 30 over 2s ease");
        }
        command->eased = true;
        view->pop_back();
    }
    // Caught before the count is looked for, so `10 20 30 over` gets a message about its missing
    // count and "over" is not passed on as a word of the view.
    if (!view->empty() && isKeyword(view->back(), "over")) {
        return fail(error, "\"over\" takes a count of frames or seconds, as in: camera 10 20 30 over 2s");
    }
    // After the ease is gone, `10 20 30 over 2s` has 5 words with "over" at index 3. The last word
    // goes to readCount and both are cut off, leaving the three numbers. Without an "over" in that
    // place the words stay as they are and the command has no length.
    if (view->size() >= 2 && isKeyword((*view)[view->size() - 2], "over")) {
        if (!readCount(view->back(), command, error)) {
            return false;
        }
        view->resize(view->size() - 2);
    }
    return true;
}

bool parseCamera(const Words& words, SessionCommand* command, Session* /*session*/, std::string* error)
{
    // A copy without the verb, because readMove shortens it. The move has to come off before
    // readView, which takes all the words it is given as the view.
    Words view(words.begin() + 1, words.end());
    return readMove(&view, command, error) &&
           readView(view, argumentsFault(sessionCommandRow(CommandKind::Camera)), &command->camera, error);
}
// readCount either sets inSeconds or stores at least 1 frame, so this is false when the line gave
// no length. The camera and caption commands use it both to play and to record.
bool hasCount(const SessionCommand& command) { return command.inSeconds || command.frames > 0; }
void cameraSteps(const SessionCommand& command, StepMaker* make)
{
    SessionStep& move = make->add(SessionStep::MoveCamera);
    move.camera = command.camera;
    // Unlike play, the length goes into the step and no frames are added: the move runs over
    // frames that later commands draw. A line without a length gives 0.
    move.frames = hasCount(command) ? make->framesOf(command) : 0;
    move.eased = command.eased;
}
Record recordCamera(const SessionCommand& command)
{
    Record words = viewWords(command.camera);
    if (hasCount(command)) {
        words.insert(words.end(), {"over", countText(command)});
    }
    // An ease is written only behind a length, since readMove refuses it anywhere else.
    if (hasCount(command) && command.eased) {
        words.emplace_back("ease");
    }
    return words;
}

// caption "TEXT" [for N | for Ts], caption off

// Long enough for a sentence, short enough to stay on a picture.
constexpr std::size_t kMaxCaptionBytes = 120;

// The host's font draws printable ASCII; anything else would draw as a gap.
bool drawableCaption(const std::string& text, std::string* error)
{
    // Empty text is what "caption off" leaves in the command, and recordCaption writes it as
    // "off", so a quoted empty text must not get through.
    if (text.empty()) {
        return fail(error, "an empty caption; \"caption off\" takes the caption away");
    }
    if (text.size() > kMaxCaptionBytes) {
        return fail(error, "a caption of " + std::to_string(text.size()) + " bytes; at most " +
                               std::to_string(kMaxCaptionBytes) + " fit on a picture");
    }
    for (char c : text) {
        // The cast makes the test the same whether char is signed or not: bytes from 0x80 up, as
        // in UTF-8 text, land above 0x7E. Tabs, being below 0x20, are refused too.
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
            return fail(error, shownQuoted(text) + " holds a character the host's font does not draw (it draws "
                                                   "the printable ASCII characters)");
        }
    }
    return true;
}

bool parseCaption(const Words& words, SessionCommand* command, Session* /*session*/, std::string* error)
{
    if (!words[1].quoted) {
        // Only a lone unquoted off is accepted. The command's text is not set, and it is this
        // empty text that the step and the recording then carry.
        if (words.size() == 2 && isKeyword(words[1], "off")) {
            return true;
        }
        return fail(error, "a caption's text is quoted, as in: caption \"hopping\" (or caption off)");
    }
    // The row allows 1 to 3 words after the verb, so there are 2, 3 or 4 words here. Three means a
    // length without its "for" or a "for" without its length; with four, the word before the
    // length must be "for".
    if (words.size() == 3 || (words.size() == 4 && !isKeyword(words[2], "for"))) {
        return fail(error, "a caption's length follows \"for\", as in: caption \"hopping\" for 2s");
    }
    command->text = words[1].text;
    return drawableCaption(command->text, error) && (words.size() == 2 || readCount(words[3], command, error));
}
void captionSteps(const SessionCommand& command, StepMaker* make)
{
    SessionStep& show = make->add(SessionStep::ShowCaption);
    show.text = command.text;
    // As with the camera, the length is part of the step and draws nothing itself; 0 stands for a
    // caption given without one.
    show.frames = hasCount(command) ? make->framesOf(command) : 0;
}
Record recordCaption(const SessionCommand& command)
{
    if (command.text.empty()) {
        return {"off"};
    }
    // Quoted even when it is a single word, because parseCaption refuses bare text, and a caption
    // reading "off" would otherwise take the caption away.
    Record words = {quotedText(command.text)};
    if (hasCount(command)) {
        words.insert(words.end(), {"for", countText(command)});
    }
    return words;
}

}  // namespace

const std::vector<SessionCommandRow>& sessionCommands()
{
    // Built on the first call and kept until the program ends, so the pointers and references the
    // lookups return stay valid. Each row follows the field order of SessionCommandRow: verb,
    // kind, leading, forms, arguments, parse, steps, record.
    static const std::vector<SessionCommandRow> rows = {
        {"file",
         std::nullopt,
         true,
         {{"file NAME", "write the file NAME in the work folder"},
          {"file NAME \"TEXT\"", "... with TEXT as its next line. File lines come before\n"
                                 "every other command; the lines naming one file are its\n"
                                 "whole text, written once, before the plug-in's init.\n"
                                 "NAME is a plain file name: no '/', not '.' or '..'"}},
         {1, 2, "takes a file name and at most one quoted line of text, as in: file notes.txt \"1 2 3\""},
         parseFile,
         nullptr,
         nullptr},
        {"set",
         CommandKind::Set,
         false,
         {{"set CONTROL VALUE", "move a slider; VALUE must lie within its range"}},
         {2, 2, "takes a control and a value, as in: set \"start(X)\" 1.5"},
         parseSet,
         setSteps,
         recordSet},
        {"press",
         CommandKind::Press,
         false,
         {{"press CONTROL", "hold a button down"}},
         {1, 1, "takes one control, as in: press save"},
         parseControl,
         pressSteps,
         recordControl},
        {"release",
         CommandKind::Release,
         false,
         {{"release CONTROL", "let it go"}},
         {1, 1, "takes one control, as in: release save"},
         parseControl,
         releaseSteps,
         recordControl},
        {"click",
         CommandKind::Click,
         false,
         {{"click CONTROL", "press, draw one frame, release, draw one frame"}},
         {1, 1, "takes one control, as in: click save"},
         parseControl,
         clickSteps,
         recordControl},
        {"edit",
         CommandKind::Edit,
         false,
         {{"edit N", "stop the clock and draw N frames"}},
         {1, 1, "takes a frame count, as in: edit 10"},
         parseEdit,
         editSteps,
         recordFrames},
        {"play",
         CommandKind::Play,
         false,
         {{"play", "start the clock"},
          {"play N | play Ts", "start the clock and draw N frames, or T seconds'\n"
                               "worth of frames (play 2.5s)"}},
         {0, 1, "takes at most one count: play, play 120 or play 2.5s"},
         parsePlay,
         playSteps,
         recordPlay},
        {"pause",
         CommandKind::Pause,
         false,
         {{"pause", "stop the clock: time stands still"}},
         {0, 0, "takes no arguments"},
         parseNothing,
         pauseSteps,
         recordNothing},
        {"rewind",
         CommandKind::Rewind,
         false,
         {{"rewind", "time back to 0, shown by the next frame; the clock\n"
                     "keeps playing or pausing"}},
         {0, 0, "takes no arguments"},
         parseNothing,
         rewindSteps,
         recordNothing},
        {"seek",
         CommandKind::Seek,
         false,
         {{"seek N", "draw frame N again, numbered as --frames and every\n"
                     "output number frames (all drawn, from 0): time back to\n"
                     "0 and the steps frame N showed replayed unseen, so the\n"
                     "plug-in is where a run played from a rewind has it;\n"
                     "the clock keeps playing or pausing"}},
         {1, 1, "takes a frame number, as in: seek 120"},
         parseSeek,
         seekSteps,
         recordFrames},
        {"camera",
         CommandKind::Camera,
         false,
         {{"camera fit", "the view fitted to what the plug-in draws"},
          {"camera YAW PITCH DISTANCE", "move the view, as --camera does, looking at the\n"
                                        "fitted view's target"},
          {"camera YAW PITCH DISTANCE TX TY TZ", "... looking at TX,TY,TZ"},
          {"camera ... over N | over Ts", "move the view there linearly over the next N frames,\n"
                                          "or T seconds' worth, from where it is; the last of\n"
                                          "them shows the view named"},
          {"camera ... over N ease", "... starting and stopping smoothly (smoothstep)"}},
         // The count of a view's words is the view's to judge (camera_text.h).
         {0, kAny, "takes YAW PITCH DISTANCE and at most a target TX TY TZ, as in: camera 10 20 30"},
         parseCamera,
         cameraSteps,
         recordCamera},
        {"caption",
         CommandKind::Caption,
         false,
         {{"caption \"TEXT\"", "draw TEXT over every picture from the next frame on,\n"
                               "until the next caption line; the trace is unchanged"},
          {"caption \"TEXT\" for N | for Ts", "... for the next N frames, or T seconds' worth"},
          {"caption off", "no caption from the next frame on"}},
         {1, 3, "takes a quoted text and at most a length, as in: caption \"hopping\" for 2s"},
         parseCaption,
         captionSteps,
         recordCaption},
    };
    return rows;
}

const SessionCommandRow* findSessionCommand(const std::string& verb)
{
    for (const SessionCommandRow& row : sessionCommands()) {
        if (verb == row.verb) {
            return &row;
        }
    }
    return nullptr;
}

const SessionCommandRow& sessionCommandRow(CommandKind kind)
{
    for (const SessionCommandRow& row : sessionCommands()) {
        // The kind of the file row is empty, and an empty optional equals no value, so that row is
        // never returned here.
        if (row.kind == kind) {
            return row;
        }
    }
    // Every kind has its row; a kind without one is a table left half made.
    std::abort();
}

std::string sessionVerbs()
{
    std::string verbs;
    for (const SessionCommandRow& row : sessionCommands()) {
        // The verb is wrapped in a std::string because two C strings cannot be joined with +. The
        // separator is empty for the first verb only.
        verbs += (verbs.empty() ? "" : ", ") + std::string(row.verb);
    }
    return verbs;
}

std::string argumentsFault(const SessionCommandRow& row) { return shownQuoted(row.verb) + " " + row.arguments.takes; }

std::string commandLine(const SessionCommand& command)
{
    // A row found by its kind is never the file row, the one row whose record is null, so record
    // can be called below without a check.
    const SessionCommandRow& row = sessionCommandRow(command.kind);
    std::string line = row.verb;
    for (const std::string& word : row.record(command)) {
        line += " " + word;
    }
    return line;
}

std::vector<std::string> fileLines(const SessionFile& file)
{
    std::vector<std::string> lines;
    // The loop below makes no line for empty text, so without this one a recording would lose the
    // file.
    if (file.text.empty()) {
        lines.push_back("file " + fileName(file.name));
    }
    std::size_t start = 0;
    while (start < file.text.size()) {
        // Needs the line end that parseFile puts after each text. For "a\n\nb\n" the ends are
        // found at 1, 2 and 4 and start moves through 0, 2, 3 and 5, which gives the texts "a", ""
        // and "b".
        const std::size_t end = file.text.find('\n', start);
        lines.push_back("file " + fileName(file.name) + " " + quotedText(file.text.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}
