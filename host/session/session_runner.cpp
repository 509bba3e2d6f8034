#include "host/session/session_runner.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "host/text/printable_text.h"

namespace {

std::string where(const Session& session, const SessionCommand& command)
{
    return session.name + ":" + std::to_string(command.line) + ": ";
}

// The frames one command draws; beyond kMaxSessionFrames, some count above it.
long long commandFrames(const SessionCommand& command, double step)
{
    switch (command.kind) {
    case CommandKind::Click:
        return 2;
    case CommandKind::Edit:
        return command.frames;
    case CommandKind::Play:
        if (command.inSeconds) {
            const double frames = command.seconds / step;
            return frames > static_cast<double>(kMaxSessionFrames) ? kMaxSessionFrames + 1
                                                                   : std::max(1LL, std::llround(frames));
        }
        return command.frames;
    default:
        return 0;
    }
}

std::string formatNumber(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

std::string knownLabels(const ControlPanel& panel, ControlKind kind)
{
    std::string labels;
    for (const Control& c : panel.controls()) {
        if (c.kind == kind) {
            labels += (labels.empty() ? "" : ", ") + ("\"" + printableText(c.label) + "\"");
        }
    }
    return labels.empty() ? "none" : labels;
}

}  // namespace

bool countSessionFrames(const Session& session, double step, long long* total, std::string* error)
{
    *total = 0;
    for (const SessionCommand& command : session.commands) {
        const long long frames = commandFrames(command, step);
        if (frames > kMaxSessionFrames - *total) {
            *error = where(session, command) +
                     (frames > kMaxSessionFrames ? "this asks for more than " : "this takes the session beyond ") +
                     std::to_string(kMaxSessionFrames) + " frames" +
                     (command.inSeconds ? " at " + formatNumber(step) + " s per frame" : std::string());
            return false;
        }
        *total += frames;
    }
    if (*total == 0) {
        *error = session.name + ": the session draws no frame (it needs an edit, a click, or a play with a count)";
        return false;
    }
    return true;
}

SessionRunner::SessionRunner(const Session& session, ControlPanel& panel, AnimationClock& clock,
                             ButtonPresser& buttons, Camera& camera)
    : panel_(panel), clock_(clock), buttons_(buttons), camera_(camera)
{
    for (const SessionCommand& command : session.commands) {
        switch (command.kind) {
        case CommandKind::Set: {
            int id = 0;
            if (!resolve(command, session, ControlKind::Slider, &id)) {
                return;
            }
            const Control& slider = *panel_.findById(id);
            const double low = std::fmin(slider.minimum, slider.maximum);
            const double high = std::fmax(slider.minimum, slider.maximum);
            if (command.value < low || command.value > high) {
                error_ = where(session, command) + printableText(command.valueText) + " is outside the range of \"" +
                         printableText(slider.label) + "\", " + formatNumber(low) + " to " + formatNumber(high);
                return;
            }
            steps_.push_back({Step::SetSlider, id, command.value, false, 0});
            break;
        }
        case CommandKind::Press:
        case CommandKind::Release:
        case CommandKind::Click: {
            int id = 0;
            if (!resolve(command, session, ControlKind::Button, &id)) {
                return;
            }
            if (command.kind == CommandKind::Click) {
                steps_.push_back({Step::SetButton, id, 0, true, 0});
                steps_.push_back({Step::Frames, 0, 0, false, 1});
                steps_.push_back({Step::SetButton, id, 0, false, 0});
                steps_.push_back({Step::Frames, 0, 0, false, 1});
            } else {
                steps_.push_back({Step::SetButton, id, 0, command.kind == CommandKind::Press, 0});
            }
            break;
        }
        case CommandKind::Edit:
            steps_.push_back({Step::Pause, 0, 0, false, 0});
            steps_.push_back({Step::Frames, 0, 0, false, command.frames});
            break;
        case CommandKind::Play: {
            steps_.push_back({Step::Play, 0, 0, false, 0});
            const long long frames = commandFrames(command, clock_.step());
            if (frames > 0) {
                steps_.push_back({Step::Frames, 0, 0, false, frames});
            }
            break;
        }
        case CommandKind::Pause:
            steps_.push_back({Step::Pause, 0, 0, false, 0});
            break;
        case CommandKind::Rewind:
            steps_.push_back({Step::Rewind, 0, 0, false, 0});
            break;
        case CommandKind::Camera:
            steps_.push_back({Step::MoveCamera, static_cast<int>(views_.size()), 0, false, 0});
            views_.push_back(command.camera);
            break;
        }
    }
    for (const Step& step : steps_) {
        totalFrames_ += step.frames;
    }
}

bool SessionRunner::resolve(const SessionCommand& command, const Session& session, ControlKind wanted, int* id)
{
    const Control* control = command.control.byId ? panel_.findById(command.control.id)
                                                  : panel_.findByLabel(command.control.label);
    const char* kindName = wanted == ControlKind::Slider ? "slider" : "button";
    if (control == nullptr) {
        error_ = where(session, command) + "the plug-in registered no control " + command.control.describe() + " (its " + kindName +
                 "s: " + knownLabels(panel_, wanted) + ")";
        return false;
    }
    if (control->kind != wanted) {
        error_ = where(session, command) + "\"" + printableText(control->label) + "\" is a " +
                 (control->kind == ControlKind::Slider ? "slider; use 'set'" : "button; use press, release or click");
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
    while (framesLeft_ == 0) {
        if (next_ == steps_.size()) {
            return false;
        }
        const Step& step = steps_[next_++];
        switch (step.kind) {
        case Step::SetSlider:
            panel_.setSlider(step.controlId, step.value);
            break;
        case Step::SetButton:
            buttons_.setPressed(step.controlId, step.pressed);
            break;
        case Step::Play:
            clock_.play();
            break;
        case Step::Pause:
            clock_.pause();
            break;
        case Step::Rewind:
            clock_.rewind();
            break;
        case Step::Frames:
            framesLeft_ = step.frames;
            break;
        case Step::MoveCamera:
            camera_ = views_[static_cast<std::size_t>(step.controlId)].resolve(fitted_);
            break;
        }
    }
    --framesLeft_;
    return true;
}

bool SessionRunner::needsFittedView(bool runStartsFromIt) const
{
    bool beforeTheFirstFrame = true;
    bool startsFromIt = runStartsFromIt;
    for (const Step& step : steps_) {
        if (step.kind == Step::Frames) {
            beforeTheFirstFrame = false;
        } else if (step.kind == Step::MoveCamera) {
            if (views_[static_cast<std::size_t>(step.controlId)].needsFit()) {
                return true;
            }
            startsFromIt = startsFromIt && !beforeTheFirstFrame;
        }
    }
    return startsFromIt;
}
