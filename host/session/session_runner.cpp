/*
 * Resolves a session's controls against the panel once, on construction, then plays its steps one
 * frame per call. nextFrame takes steps until one leaves frames to draw: actions on the run go
 * through applyAction, the rest through takeOwnStep. What outlasts a step is kept in framesLeft_,
 * move_ and caption_, which carry it through the frames that follow. The camera is held by
 * reference and written in place, so a move starts from whatever view it holds by then.
 */
#include "host/session/session_runner.h"

#include <utility>

#include "host/text/number_text.h"
#include "host/text/printable_text.h"
#include "host/text/quoted_text.h"

namespace {

std::string where(const Session& session, const SessionCommand& command)
{
    return session.name + ":" + std::to_string(command.line) + ": ";
}

std::string knownLabels(const ControlPanel& panel, ControlKind kind)
{
    std::string labels;
    for (const Control& c : panel.controls()) {
        if (c.kind == kind) {
            labels += (labels.empty() ? "" : ", ") + shownQuoted(c.label);
        }
    }
    return labels.empty() ? "none" : labels;
}

// A step that acts on the run as the action it is (`controlId`: its
// control's, once resolved); false for the steps that are the runner's own,
// the frames drawn, a camera move over them and a caption on them.
bool asAction(const SessionStep& step, int controlId, UserAction* action)
{
    switch (step.kind) {
    case SessionStep::SetSlider: *action = UserAction::setSlider(controlId, step.value); return true;
    case SessionStep::SetButton: *action = UserAction::button(controlId, step.pressed); return true;
    case SessionStep::Play: *action = UserAction::of(UserAction::Kind::Play); return true;
    case SessionStep::Pause: *action = UserAction::of(UserAction::Kind::Pause); return true;
    case SessionStep::Rewind: *action = UserAction::of(UserAction::Kind::Rewind); return true;
    case SessionStep::Seek: *action = UserAction::seek(step.frames); return true;
    case SessionStep::Frames:
    case SessionStep::MoveCamera:
    case SessionStep::ShowCaption: return false;
    }
    return false;
}

}  // namespace

SessionRunner::SessionRunner(const Session& session, SessionSteps steps, ControlPanel& panel, AnimationClock& clock,
                             ButtonPresser& buttons, Camera& camera)
    : panel_(panel), clock_(clock), buttons_(buttons), camera_(camera), steps_(std::move(steps))
{
    // One id per step, so next_ indexes both lists; steps without a control keep 0, which asAction
    // ignores for them.
    controlIds_.assign(steps_.steps.size(), 0);
    for (std::size_t i = 0; i < steps_.steps.size(); ++i) {
        const SessionStep& step = steps_.steps[i];
        const SessionCommand& command = session.commands[step.command];
        if (step.kind == SessionStep::SetButton && !resolve(command, session, ControlKind::Button, &controlIds_[i])) {
            return;
        }
        if (step.kind != SessionStep::SetSlider) {
            continue;
        }
        if (!resolve(command, session, ControlKind::Slider, &controlIds_[i])) {
            return;
        }
        const Control& slider = *panel_.findById(controlIds_[i]);
        if (!slider.contains(step.value)) {
            error_ = where(session, command) + printableExcerpt(command.valueText) + " is outside the range of " +
                     shownQuoted(slider.label) + ", " + numberText(slider.low()) + " to " + numberText(slider.high());
            return;
        }
    }
}

bool SessionRunner::resolve(const SessionCommand& command, const Session& session, ControlKind wanted, int* id)
{
    const Control* control = command.control.byId ? panel_.findById(command.control.id)
                                                  : panel_.findByLabel(command.control.label);
    const char* kindName = wanted == ControlKind::Slider ? "slider" : "button";
    if (control == nullptr) {
        error_ = where(session, command) + "the plug-in registered no control " + command.control.describe() +
                 " (its " + kindName + "s: " + knownLabels(panel_, wanted) + ")";
        return false;
    }
    if (control->kind != wanted) {
        error_ = where(session, command) + shownQuoted(control->label) + " is a " +
                 (control->kind == ControlKind::Slider ? "slider; use set" : "button; use press, release or click");
        return false;
    }
    *id = control->id;
    return true;
}

bool SessionRunner::nextFrame()
{
    if (!valid()) {
        return false;
    }
    // Cleared on every call, so that a seek's frame number does not carry over to the frame after
    // it.
    targets_.seekTo = -1;
    // Steps that draw nothing are taken together with the frame after them. For Pause, then Frames
    // of 3, the first call takes both and leaves 2, and the next two calls take no step. Steps
    // behind the last frame still take effect, in the call that returns false.
    while (framesLeft_ == 0) {
        if (next_ == steps_.steps.size()) {
            return false;
        }
        const int id = controlIds_[next_];
        const SessionStep& step = steps_.steps[next_++];
        UserAction action;
        if (asAction(step, id, &action)) {
            applyAction(action, targets_);
        } else {
            takeOwnStep(step);
        }
    }
    // Comes after the steps, so a move begun in this call already advances for this frame.
    if (move_.underWay()) {
        camera_ = move_.advance();
    }
    showCaption();
    --framesLeft_;
    return true;
}

void SessionRunner::takeOwnStep(const SessionStep& step)
{
    switch (step.kind) {
    case SessionStep::Frames: framesLeft_ = step.frames; break;
    case SessionStep::MoveCamera:
        // A move starts from the view as it is, a camera line's or a user's.
        move_.start(camera_, step.camera.resolve(fitted_), step.frames, step.eased);
        // With 0 frames the view changes here; otherwise camera_ stays as it is until nextFrame
        // advances the move.
        camera_ = step.frames == 0 ? move_.to() : camera_;
        break;
    case SessionStep::ShowCaption:
        caption_ = step.text;
        captionLeft_ = step.frames > 0 ? step.frames : -1;
        break;
    default: break;
    }
}

void SessionRunner::showCaption()
{
    // Copied before the countdown, so the last counted frame keeps its text: with 2 left, the
    // first frame leaves 1, and the second clears caption_ while shownCaption_ still holds it.
    shownCaption_ = caption_;
    // A caption "for N" is gone after its Nth frame.
    if (captionLeft_ > 0 && --captionLeft_ == 0) {
        caption_.clear();
    }
}

bool SessionRunner::needsFittedView(bool runStartsFromIt) const
{
    // Only a move of 0 frames ahead of the first Frames step replaces the starting view outright.
    // If the run starts from the fitted view, such a move makes the answer false, while one over
    // 30 frames keeps it true. The loop goes on either way, since a later move may need the fit
    // itself.
    bool beforeTheFirstFrame = true;
    bool startsFromIt = runStartsFromIt;
    for (const SessionStep& step : steps_.steps) {
        if (step.kind == SessionStep::Frames) {
            beforeTheFirstFrame = false;
        } else if (step.kind == SessionStep::MoveCamera) {
            if (step.camera.needsFit()) {
                return true;
            }
            // A move starts from the view before it.
            startsFromIt = startsFromIt && (!beforeTheFirstFrame || step.frames > 0);
        }
    }
    return startsFromIt;
}
