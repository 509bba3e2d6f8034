#include "host/output/control_list.h"

#include "host/text/printable_text.h"

namespace {

// A label in double quotes as the session language writes it (quote and
// backslash escaped), every byte that would not print shown as \xNN: a label
// with a line end or an escape sequence reaches no terminal raw.
std::string quotedLabel(const std::string& label)
{
    std::string escaped;
    for (char c : label) {
        if (c == '"' || c == '\\') {
            escaped += '\\';
        }
        escaped += c;
    }
    return "\"" + printableText(escaped) + "\"";
}

}  // namespace

void writeControlList(std::FILE* out, const ControlPanel& panel, const std::string& modelName)
{
    std::fprintf(out, "model %s: %d sliders, %d buttons\n", quotedLabel(modelName).c_str(), panel.sliderCount(),
                 panel.buttonCount());
    for (const Control& c : panel.controls()) {
        if (c.kind == ControlKind::Slider) {
            std::fprintf(out, "slider %d %s %g..%g step %g initial %g\n", c.id, quotedLabel(c.label).c_str(),
                         c.minimum, c.maximum, c.step, c.initial);
        } else {
            std::fprintf(out, "button %d %s\n", c.id, quotedLabel(c.label).c_str());
        }
    }
    std::fflush(out);
}
