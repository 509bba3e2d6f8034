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

bool sessionSteps(const Session& session, double step, SessionSteps* steps, std::string* error)
{
    SessionSteps made;
    for (std::size_t i = 0; i < session.commands.size(); ++i) {
        const SessionCommand& command = session.commands[i];
        const std::size_t first = made.steps.size();
        StepMaker make(i, step, &made.steps);
        sessionCommandRow(command.kind).steps(command, &make);
        long long frames = 0;
        long long replayed = 0;
        for (std::size_t k = first; k < made.steps.size(); ++k) {
            const SessionStep& added = made.steps[k];
            if (added.kind == SessionStep::Seek) {
                replayed += added.frames;
            } else if (added.kind == SessionStep::Frames) {
                frames += added.frames;
            }
        }
        // A seek's replayed frames cost what drawn ones do, so they share the cap.
        if (frames + replayed > kMaxSessionFrames - made.frames - made.replayed) {
            *error = session.name + ":" + std::to_string(command.line) + ": " +
                     (frames + replayed > kMaxSessionFrames ? "this asks for more than "
                                                            : "this takes the session beyond ") +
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
