/*
 * Takes slider settings from text to session commands in three steps: parsing LABEL=VALUE,
 * checking label and range against the plug-in's panel, and inserting `set` commands into the
 * session. Parsing needs no panel, so a malformed setting can be reported before the plug-in is
 * loaded.
 */
#include "host/wedge/slider_setting.h"

#include <algorithm>

#include "host/text/number_parser.h"
#include "host/text/number_text.h"
#include "host/text/quoted_text.h"

bool parseSliderSetting(const std::string& text, SliderSetting* setting, std::string* error)
{
    // The last '=' splits, so a label may hold one itself: "a=b=3" sets "a=b" to 3. An '=' in
    // front leaves no label and is refused.
    const std::size_t equals = text.rfind('=');
    if (equals == std::string::npos || equals == 0) {
        *error = "wants LABEL=VALUE, a slider's label and a number, as in delay=3; got " + shownQuoted(text);
        return false;
    }
    double value = 0;
    if (!parseReal(text.substr(equals + 1), &value)) {
        *error = "wants a number after '=' for the slider " + shownQuoted(text.substr(0, equals)) + "; got " +
                 shownQuoted(text.substr(equals + 1));
        return false;
    }
    setting->label = text.substr(0, equals);
    setting->value = value;
    // The text is written anew from the number, not copied from the input.
    setting->text = numberText(value);
    return true;
}

bool checkSliderSettings(const std::vector<SliderSetting>& settings, const ControlPanel& panel, std::string* error)
{
    for (const SliderSetting& setting : settings) {
        const Control* control = panel.findByLabel(setting.label);
        // A control of another kind with the same label is refused as well.
        if (control == nullptr || control->kind != ControlKind::Slider) {
            *error = "--set " + shownQuoted(setting.label) + ": the plug-in has no slider of that label";
            return false;
        }
        if (!control->contains(setting.value)) {
            *error = "--set " + shownQuoted(setting.label) + "=" + setting.text + ": outside the slider's range " +
                     numberText(control->low()) + ".." + numberText(control->high());
            return false;
        }
    }
    return true;
}

void insertSliderSettings(const std::vector<SliderSetting>& settings, Session* session)
{
    const auto drawsFrames = [](const SessionCommand& command) {
        return command.kind == CommandKind::Edit || command.kind == CommandKind::Play ||
               command.kind == CommandKind::Seek;
    };
    // Gathered first and inserted in one go, which keeps their order: when a label is given twice,
    // the later value is set last.
    std::vector<SessionCommand> sets;
    for (const SliderSetting& setting : settings) {
        SessionCommand command;
        command.kind = CommandKind::Set;
        command.control.label = setting.label;
        command.value = setting.value;
        command.valueText = setting.text;
        sets.push_back(command);
    }
    // Without a drawing command this is the end, and the insertion appends.
    const auto first = std::find_if(session->commands.begin(), session->commands.end(), drawsFrames);
    session->commands.insert(first, sets.begin(), sets.end());
}
