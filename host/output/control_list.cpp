#include "host/output/control_list.h"

void writeControlList(std::FILE* out, const ControlPanel& panel, const std::string& modelName)
{
    std::fprintf(out, "model \"%s\": %d sliders, %d buttons\n", modelName.c_str(), panel.sliderCount(),
                 panel.buttonCount());
    for (const Control& c : panel.controls()) {
        if (c.kind == ControlKind::Slider) {
            std::fprintf(out, "slider %d \"%s\" %g..%g step %g initial %g\n", c.id, c.label.c_str(), c.minimum,
                         c.maximum, c.step, c.initial);
        } else {
            std::fprintf(out, "button %d \"%s\"\n", c.id, c.label.c_str());
        }
    }
    std::fflush(out);
}
