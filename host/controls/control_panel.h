#pragma once
// The host's control panel: the sliders and buttons a plug-in registers, in
// registration order, with their current values. Sessions, the window and the
// callbacks all read and write the plug-in's controls through this one model.

#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

enum class ControlKind { Slider, Button };

struct Control {
    ControlKind kind = ControlKind::Slider;
    int id = 0;
    std::string label;
    // Sliders only: the range, the step and the initial value exactly as the
    // plug-in registered them (single precision), and the current value.
    float minimum = 0;
    float maximum = 0;
    float step = 0;
    float initial = 0;
    double value = 0;
    // Buttons only: true while the button counts as pressed.
    bool pressed = false;

    // A slider's range, taken either way round: a plug-in may register its
    // minimum above its maximum. A bound that is not a number is passed over
    // for the other.
    float low() const { return std::fmin(minimum, maximum); }
    float high() const { return std::fmax(minimum, maximum); }
    // False only for a value beyond one end of the range.
    bool contains(double v) const { return !(v < low() || v > high()); }
    // The nearest value within the range.
    double clamp(double v) const { return contains(v) ? v : v < low() ? low() : high(); }
};

class ControlPanel {
public:
    // Registration. A second control with an id already in use is refused
    // (returns false) so that reads by id stay unambiguous. Each registration
    // and each look-up takes the same time however many controls there are:
    // a plug-in may register a million. A slider whose initial value is not
    // a finite number starts at the low end of its range (0 when that is not
    // finite either), so that every value the host holds can be written down
    // and read back; `initial` keeps what the plug-in gave.
    bool addSlider(int id, const std::string& label, float minimum, float maximum, float step, float initial);
    bool addButton(int id, const std::string& label);

    // All controls in registration order.
    const std::vector<Control>& controls() const { return controls_; }
    int sliderCount() const;
    int buttonCount() const;

    // Null when no control has that id (or label). Labels are compared exactly.
    const Control* findById(int id) const;
    const Control* findByLabel(const std::string& label) const;

    // Sets a slider's value, clamped to its range; false if id is no slider.
    // A value that is not a finite number leaves the slider as it was.
    bool setSlider(int id, double value);
    // Sets a button's state; false if id is no button.
    bool setButton(int id, bool pressed);

    // A slider value snapped to the slider's step grid and clamped to its range,
    // as the window's sliders hand values over.
    static double snapToStep(const Control& slider, double value);

private:
    Control* find(int id);
    void add(Control control);

    std::vector<Control> controls_;
    std::unordered_map<int, std::size_t> byId_;             // id -> index in controls_
    std::unordered_map<std::string, std::size_t> byLabel_;  // label -> index of the first control with it
};
