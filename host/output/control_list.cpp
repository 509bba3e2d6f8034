#include "host/output/control_list.h"

#include "host/text/number_text.h"
#include "host/text/quoted_text.h"

void writeControlList(std::FILE* out, const ControlPanel& panel, const std::string& modelName)
{
    std::fprintf(out, "model %s: %d sliders, %d buttons\n", shownQuoted(modelName).c_str(), panel.sliderCount(),
                 panel.buttonCount());
    for (const Control& c : panel.controls()) {
        if (c.kind == ControlKind::Slider) {
            std::fprintf(out, "slider %d %s %s..%s step %s initial %s\n", c.id, shownQuoted(c.label).c_str(),
                         numberText(c.minimum).c_str(), numberText(c.maximum).c_str(), numberText(c.step).c_str(),
                         numberText(c.initial).c_str());
        } else {
            std::fprintf(out, "button %d %s\n", c.id, shownQuoted(c.label).c_str());
        }
    }
    std::fflush(out);
}
