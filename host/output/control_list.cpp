#include "host/output/control_list.h"

#include "host/text/number_text.h"
#include "host/text/printable_text.h"
#include "host/text/quoted_text.h"

namespace {

// A label in full, as a session writes it, with bytes that would not print
// shown as \xNN: a listing is data, not a message, so nothing is cut.
std::string listed(const std::string& label) { return printableText(quotedText(label)); }

}  // namespace

void writeControlList(std::FILE* out, const ControlPanel& panel, const std::string& modelName,
                      const std::string& boundaryVersion)
{
    std::fprintf(out, "model %s: %d sliders, %d buttons\n", listed(modelName).c_str(), panel.sliderCount(),
                 panel.buttonCount());
    for (const Control& c : panel.controls()) {
        if (c.kind == ControlKind::Slider) {
            std::fprintf(out, "slider %d %s %s..%s step %s initial %s\n", c.id, listed(c.label).c_str(),
                         numberText(c.minimum).c_str(), numberText(c.maximum).c_str(), numberText(c.step).c_str(),
                         numberText(c.initial).c_str());
        } else {
            std::fprintf(out, "button %d %s\n", c.id, listed(c.label).c_str());
        }
    }
    std::fprintf(out, "boundary version: %s\n", boundaryVersion.c_str());
    std::fflush(out);
}
