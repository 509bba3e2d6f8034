#include "host/session/session_steps.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "host/session/session_commands.h"
#include "host/text/number_text.h"

SessionStep& StepMaker::add(SessionStep::Kind kind)
{
    SessionStep step{};
    step.kind = kind;
    step.command = command_;
    steps_->push_back(step);
    return steps_->back();
}

void StepMaker::frames(long long count)
{
    if (count > 0) {
        add(SessionStep::Frames).frames = count;
    }
}

long long StepMaker::framesOf(const SessionCommand& command) const
{
    if (!command.inSeconds) {
        return command.frames;
    }
    const double frames = command.seconds / step_;
    return frames > static_cast<double>(kMaxSessionFrames) ? kMaxSessionFrames + 1
                                                           : std::max(1LL, std::llround(frames));
}

namespace {

// The frames one command's steps take: drawn, replayed unseen, and spanned
// by a camera move.
struct CommandFrames {
    long long drawn = 0;
    long long replayed = 0;
    long long moved = 0;
};

CommandFrames countedFrames(const std::vector<SessionStep>& steps, std::size_t first)
{
    CommandFrames counted;
    for (std::size_t k = first; k < steps.size(); ++k) {
        const SessionStep& step = steps[k];
        switch (step.kind) {
        case SessionStep::Seek: counted.replayed += step.frames; break;
        case SessionStep::Frames: counted.drawn += step.frames; break;
        case SessionStep::MoveCamera: counted.moved += step.frames; break;
        default: break;
        }
    }
    return counted;
}

}  // namespace

bool sessionSteps(const Session& session, double step, SessionSteps* steps, std::string* error)
{
    SessionSteps made;
    for (std::size_t i = 0; i < session.commands.size(); ++i) {
        const SessionCommand& command = session.commands[i];
        const std::size_t first = made.steps.size();
        StepMaker make(i, step, &made.steps);
        sessionCommandRow(command.kind).steps(command, &make);
        const CommandFrames counted = countedFrames(made.steps, first);
        const long long frames = counted.drawn;
        const long long replayed = counted.replayed;
        // A seek's replayed frames cost what drawn ones do, so they share the
        // cap; a camera move spans frames drawn later, and a recording
        // writes it as a count, which must read back.
        const bool tooMany = frames + replayed > kMaxSessionFrames || counted.moved > kMaxSessionFrames;
        if (tooMany || frames + replayed > kMaxSessionFrames - made.frames - made.replayed) {
            *error = session.name + ":" + std::to_string(command.line) + ": " +
                     (tooMany ? "this asks for more than " : "this takes the session beyond ") +
                     std::to_string(kMaxSessionFrames) + " frames" +
                     (command.inSeconds ? " at " + numberText(step) + " s per frame" : std::string());
            return false;
        }
        made.frames += frames;
        made.replayed += replayed;
    }
    if (made.frames == 0) {
        *error = session.name + ": the session draws no frame (it needs an edit, a click, or a play with a count)";
        return false;
    }
    *steps = std::move(made);
    return true;
}

const SessionStep* openingCamera(const SessionSteps& steps)
{
    for (const SessionStep& step : steps.steps) {
        if (step.kind == SessionStep::MoveCamera) {
            return &step;
        }
        if (step.kind == SessionStep::Frames || step.kind == SessionStep::Seek) {
            return nullptr;
        }
    }
    return nullptr;
}
