/*
 * Plans test sessions as lists of frames, each with the user actions that come before it, and
 * writes such a plan out as text. The sweep takes the controls one after another and then all
 * together; the random session draws each frame's actions from a generator seeded by the caller.
 * Planning only reads the given panel and draws nothing itself. The text form folds runs of frames
 * into counts and names controls by label, so it needs a panel with the ids the plan was made
 * from.
 */
#include "host/validate/check_sessions.h"

#include <random>
#include <sstream>

#include "host/text/number_text.h"
#include "host/text/quoted_text.h"

namespace {

// Indexed by the numeric value of Strictness, so the rows must stay in the order of that enum.
const SessionSizes kSizes[] = {
    // quick: the author's edit loop
    {100, 10, 1, 1, 300},
    // default
    {120, 20, 3, 3, 1000},
    // strict: before a release
    {240, 40, 8, 10, 2000},
};

// The actions go on the first new frame and the others stay empty: 10 frames with one press become
// one frame with the press and nine without actions. A count of zero or less drops the actions
// too.
void add(SessionPlan& plan, int frames, std::vector<UserAction> first = {})
{
    if (frames <= 0) {
        return;
    }
    plan.frames.push_back({std::move(first)});
    for (int i = 1; i < frames; ++i) {
        plan.frames.push_back({});
    }
}

// The values a slider is swept through: its ends, its initial value and
// `between` values between its ends.
std::vector<double> sweptValues(const Control& slider, int between, std::mt19937& random)
{
    // The initial value is clamped so that it stays between the ends. With `between` at 3 the
    // result has six values, the three fixed ones first.
    std::vector<double> values = {slider.low(), slider.high(), slider.clamp(slider.initial)};
    std::uniform_real_distribution<double> anywhere(slider.low(), slider.high());
    for (int i = 0; i < between; ++i) {
        values.push_back(anywhere(random));
    }
    return values;
}

// Leaves the control at rest before the next one is swept: a button is released and given two
// frames, a slider goes back to its clamped initial value for one. Otherwise a fault seen later
// could depend on an earlier control.
void sweepControl(SessionPlan& plan, const Control& control, const SessionSizes& sizes, std::mt19937& random)
{
    if (control.kind == ControlKind::Button) {
        add(plan, sizes.holdFrames, {UserAction::button(control.id, true)});
        add(plan, 2, {UserAction::button(control.id, false)});
        return;
    }
    for (double value : sweptValues(control, sizes.betweenValues, random)) {
        add(plan, sizes.holdFrames, {UserAction::setSlider(control.id, value)});
    }
    add(plan, 1, {UserAction::setSlider(control.id, control.clamp(control.initial))});
}

// Every control at once: every button held, every slider at one end.
std::vector<UserAction> allAt(const ControlPanel& panel, bool high)
{
    std::vector<UserAction> actions;
    for (const Control& control : panel.controls()) {
        // `high` matters to sliders only. Buttons are pressed either way, so they stay held while
        // the sweep's last step takes the sliders from their high ends to their low ones.
        actions.push_back(control.kind == ControlKind::Button
                              ? UserAction::button(control.id, true)
                              : UserAction::setSlider(control.id, high ? control.high() : control.low()));
    }
    return actions;
}

// A slider's value as a random session picks it: an end or the initial
// value half the time, since faults live there.
double randomValue(const Control& slider, std::mt19937& random)
{
    switch (std::uniform_int_distribution<int>(0, 5)(random)) {
    case 0: return slider.low();
    case 1: return slider.high();
    case 2: return slider.clamp(slider.initial);
    default: return std::uniform_real_distribution<double>(slider.low(), slider.high())(random);
    }
}

// One frame's actions of a random session: now and then a control moved,
// the clock played, paused or rewound.
std::vector<UserAction> randomActions(const ControlPanel& panel, std::mt19937& random)
{
    const std::vector<Control>& controls = panel.controls();
    // Twenty equal draws: 0 to 3 move a control (one frame in five), 4 toggles the clock, and 5
    // rewinds only if a second draw of one in ten agrees, so about one frame in 200. The rest do
    // nothing, as do 0 to 3 on a panel without controls.
    const int action = std::uniform_int_distribution<int>(0, 19)(random);
    if (action < 4 && !controls.empty()) {
        const Control& control = controls[std::uniform_int_distribution<size_t>(0, controls.size() - 1)(random)];
        const Control* now = panel.findById(control.id);
        return {control.kind == ControlKind::Slider ? UserAction::setSlider(control.id, randomValue(control, random))
                                                    : UserAction::button(control.id, !(now && now->pressed))};
    }
    if (action == 4) {
        return {UserAction::of(UserAction::Kind::TogglePlaying)};
    }
    if (action == 5 && std::uniform_int_distribution<int>(0, 9)(random) == 0) {
        return {UserAction::of(UserAction::Kind::Rewind)};
    }
    return {};
}

// An id the panel does not know is written as its number, in quotes like a label.
std::string labelOf(const ControlPanel& panel, int id)
{
    const Control* control = panel.findById(id);
    return quotedText(control ? control->label : std::to_string(id));
}

// One action as a session line; TogglePlaying is written by the caller,
// which knows whether the clock plays.
std::string actionLine(const UserAction& action, const ControlPanel& panel)
{
    switch (action.kind) {
    case UserAction::Kind::SetSlider: return "set " + labelOf(panel, action.control) + " " + numberText(action.value);
    case UserAction::Kind::Press: return "press " + labelOf(panel, action.control);
    case UserAction::Kind::Release: return "release " + labelOf(panel, action.control);
    case UserAction::Kind::Rewind: return "rewind";
    default: return "";
    }
}

// Frames drawn in a row with the clock as it is: "play N" or "edit N".
void flushFrames(std::ostream& out, int& frames, bool playing)
{
    // A count of zero writes nothing, so several actions before the same frame follow each other
    // with no run between them.
    if (frames > 0) {
        out << (playing ? "play " : "edit ") << frames << "\n";
    }
    frames = 0;
}

}  // namespace

const SessionSizes& sessionSizes(Strictness strictness) { return kSizes[static_cast<int>(strictness)]; }

SessionPlan sweepSession(const ControlPanel& panel, Strictness strictness)
{
    const SessionSizes& sizes = sessionSizes(strictness);
    SessionPlan plan{"the sweep", {}};
    // The fixed seed gives the same in-between values on every run with the same panel, strictness
    // and standard library.
    std::mt19937 random(1);
    add(plan, sizes.firstFrames, {UserAction::of(UserAction::Kind::Play)});
    for (const Control& control : panel.controls()) {
        sweepControl(plan, control, sizes, random);
    }
    add(plan, sizes.holdFrames, allAt(panel, true));
    add(plan, sizes.holdFrames, allAt(panel, false));
    return plan;
}

SessionPlan randomSession(const ControlPanel& panel, unsigned seed, Strictness strictness)
{
    SessionPlan plan{"seed " + std::to_string(seed), {}};
    std::mt19937 random(seed);
    // A copy of the panel, moved as the session will move it, so that a
    // button is let go only when held.
    ControlPanel shadow = panel;
    add(plan, 1, {UserAction::of(UserAction::Kind::Play)});
    // Starts at 1 because the frame with Play is already in the plan; the total is then
    // framesPerSeed.
    for (int i = 1; i < sessionSizes(strictness).framesPerSeed; ++i) {
        std::vector<UserAction> actions = randomActions(shadow, random);
        // The copy must take these actions before the next frame is drawn, since a button's next
        // action is the opposite of its state there. The list is moved into the plan only after
        // this loop has read it.
        for (const UserAction& action : actions) {
            if (action.kind == UserAction::Kind::SetSlider) {
                shadow.setSlider(action.control, action.value);
            } else if (action.kind == UserAction::Kind::Press || action.kind == UserAction::Kind::Release) {
                shadow.setButton(action.control, action.kind == UserAction::Kind::Press);
            }
        }
        plan.frames.push_back({std::move(actions)});
    }
    return plan;
}

std::string sessionText(const SessionPlan& plan, const ControlPanel& panel)
{
    std::ostringstream out;
    out << "# modeler-validate: " << plan.name << ", " << plan.frames.size() << " frames\n";
    bool playing = false;
    int frames = 0;
    // Play on the first frame, nine empty frames and then a slider move on the eleventh give "play
    // 10", the "set" line and "play 1".
    for (const SessionFrame& frame : plan.frames) {
        for (const UserAction& action : frame.actions) {
            const bool toClock = action.kind == UserAction::Kind::Play || action.kind == UserAction::Kind::Pause ||
                                 action.kind == UserAction::Kind::TogglePlaying;
            if (toClock) {
                // The frames counted so far were drawn under the old clock state, so they are
                // written before `playing` changes.
                flushFrames(out, frames, playing);
                playing = action.kind == UserAction::Kind::TogglePlaying ? !playing
                                                                         : action.kind == UserAction::Kind::Play;
                continue;
            }
            flushFrames(out, frames, playing);
            out << actionLine(action, panel) << "\n";
        }
        // Counted after the frame's actions, which puts their lines ahead of the run that this
        // frame begins.
        ++frames;
    }
    flushFrames(out, frames, playing);
    return out.str();
}

// The parent process rebuilds this name from the seed in the last progress line to find the file
// of a failed session.
std::string replaySessionName(unsigned seed) { return "seed-" + std::to_string(seed) + ".session"; }

std::string panelText(const ControlPanel& panel)
{
    // Lists only what differs from the start: held buttons, and sliders whose value is not exactly
    // the initial one.
    std::string text;
    for (const Control& control : panel.controls()) {
        std::string part;
        if (control.kind == ControlKind::Button && control.pressed) {
            part = shownQuoted(control.label) + " held";
        } else if (control.kind == ControlKind::Slider && control.value != control.initial) {
            // The low end is tested first, so a slider whose ends are equal is shown at its
            // minimum.
            const char* end = control.value == control.low()    ? " (its minimum)"
                              : control.value == control.high() ? " (its maximum)"
                                                                : "";
            part = shownQuoted(control.label) + " at " + numberText(control.value) + end;
        }
        if (!part.empty()) {
            text += (text.empty() ? "" : ", ") + part;
        }
    }
    return text.empty() ? "the initial panel" : text;
}
