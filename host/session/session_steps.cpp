#include "host/session/session_steps.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "host/text/number_text.h"

namespace {

// The frames a `play` draws; beyond kMaxSessionFrames, some count above it.
long long playFrames(const SessionCommand& command, double step)
{
    if (!command.inSeconds) {
        return command.frames;
    }
    const double frames = command.seconds / step;
    return frames > static_cast<double>(kMaxSessionFrames) ? kMaxSessionFrames + 1
                                                           : std::max(1LL, std::llround(frames));
}

// Appends the steps of one command, its frames last.
void addSteps(const SessionCommand& command, std::size_t index, double step, std::vector<SessionStep>* steps)
{
    const auto add = [&](SessionStep::Kind kind) -> SessionStep& {
        steps->push_back(SessionStep{kind, index, 0, false, 0, CameraChoice()});
        return steps->back();
    };
    const auto frames = [&](long long count) {
        if (count > 0) {
            add(SessionStep::Frames).frames = count;
        }
    };
    switch (command.kind) {
    case CommandKind::Set: add(SessionStep::SetSlider).value = command.value; break;
    case CommandKind::Press:
    case CommandKind::Release: add(SessionStep::SetButton).pressed = command.kind == CommandKind::Press; break;
    case CommandKind::Click:
        add(SessionStep::SetButton).pressed = true;
        frames(1);
        add(SessionStep::SetButton).pressed = false;
        frames(1);
        break;
    case CommandKind::Edit:
        add(SessionStep::Pause);
        frames(command.frames);
        break;
    case CommandKind::Play:
        add(SessionStep::Play);
        frames(playFrames(command, step));
        break;
    case CommandKind::Pause: add(SessionStep::Pause); break;
    case CommandKind::Rewind: add(SessionStep::Rewind); break;
    case CommandKind::Seek:
        add(SessionStep::Seek).frames = command.frames;
        frames(1);
        break;
    case CommandKind::Camera: {
        SessionStep& move = add(SessionStep::MoveCamera);
        move.camera = command.camera;
        move.frames = command.inSeconds || command.frames > 0 ? playFrames(command, step) : 0;
        break;
    }
    }
}

}  // namespace

bool sessionSteps(const Session& session, double step, SessionSteps* steps, std::string* error)
{
    SessionSteps made;
    for (std::size_t i = 0; i < session.commands.size(); ++i) {
        const SessionCommand& command = session.commands[i];
        const std::size_t first = made.steps.size();
        addSteps(command, i, step, &made.steps);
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
