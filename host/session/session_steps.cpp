#include "host/session/session_steps.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "host/controls/animation_clock.h"
#include "host/controls/frame_steps.h"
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

// The clock as the session's steps will move it and the steps each frame
// will show, so that what a seek replays is counted before anything loads:
// its frame's steps (ModelerHost::drawFrameAt).
class ClockCount {
public:
    explicit ClockCount(double step) : clock_(step) {}

    // The frames `step` replays unseen (a seek's; 0 for the others), the
    // clock moved as the step moves it.
    long long take(const SessionStep& step)
    {
        switch (step.kind) {
        case SessionStep::Play: clock_.play(); break;
        case SessionStep::Pause: clock_.pause(); break;
        case SessionStep::Rewind: clock_.rewind(); break;
        case SessionStep::Frames: draw(step.frames); break;
        case SessionStep::Seek: return seek(step.frames);
        default: break;
        }
        return 0;
    }

private:
    void draw(long long count)
    {
        clock_.tick();
        frames_.addRun(clock_.steps(), count, clock_.playing());
        clock_.tickFrames(count - 1);
    }

    long long seek(long long frame)
    {
        const long long steps = frames_.stepsOf(frame);
        const bool wasPlaying = clock_.playing();
        clock_.rewind();
        clock_.play();
        clock_.tickFrames(steps);
        if (!wasPlaying) {
            // Paused again, but the seek's own frame, drawn next, still steps.
            clock_.pause();
            clock_.stepOnce();
        }
        return steps;
    }

    AnimationClock clock_;
    FrameSteps frames_;
};

// The frames one command's steps take: drawn, replayed unseen, and spanned
// by a camera move.
struct CommandFrames {
    long long drawn = 0;
    long long replayed = 0;
    long long moved = 0;
};

CommandFrames countedFrames(const std::vector<SessionStep>& steps, std::size_t first, ClockCount* clock)
{
    CommandFrames counted;
    for (std::size_t k = first; k < steps.size(); ++k) {
        const SessionStep& step = steps[k];
        counted.replayed += clock->take(step);
        if (step.kind == SessionStep::Frames) {
            counted.drawn += step.frames;
        } else if (step.kind == SessionStep::MoveCamera) {
            counted.moved += step.frames;
        }
    }
    return counted;
}

}  // namespace

bool sessionSteps(const Session& session, double step, SessionSteps* steps, std::string* error)
{
    SessionSteps made;
    ClockCount clock(step);
    for (std::size_t i = 0; i < session.commands.size(); ++i) {
        const SessionCommand& command = session.commands[i];
        const std::size_t first = made.steps.size();
        StepMaker make(i, step, &made.steps);
        sessionCommandRow(command.kind).steps(command, &make);
        const CommandFrames counted = countedFrames(made.steps, first, &clock);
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
