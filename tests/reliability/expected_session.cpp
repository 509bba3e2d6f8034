/*
 * Predicts a session in memory, from the script's values alone. Each repaint is judged by its time
 * against the clock the previous call left; an editing one may then handle a press and extend the
 * expected text. Calls must come once per repaint and in order, since each one moves the clock on.
 */
#include "tests/reliability/expected_session.h"

#include <cctype>
#include <cmath>

#include "tests/support/model_contract.h"

namespace {

double slider(const HostScript& script, int id)
{
    const auto it = script.sliders.find(id);
    return it == script.sliders.end() ? 0.0 : it->second;
}

bool pressed(const HostScript& script, int id)
{
    const auto it = script.buttons.find(id);
    return it != script.buttons.end() && it->second;
}

}  // namespace

ExpectedSession::ExpectedSession(const char* fileText) : exists_(fileText != nullptr), text_(fileText ? fileText : "")
{}

ExpectedSession::Frame ExpectedSession::frame(const HostScript& script)
{
    Frame f{};
    const double t = script.time;
    f.simulates = t - clock_ > contract::kSimulateThreshold;
    if (!f.simulates) {
        // Here simulating_ still describes the previous repaint, so a button held all through a
        // run is handled again in the first editing repaint after it.
        if (simulating_) {
            saveHandledSinceRelease_ = false;  // a run ended
        }
        if (!pressed(script, contract::kSaveButton)) {
            saveHandledSinceRelease_ = false;
        } else if (!saveHandledSinceRelease_) {
            // Set before the place is checked: a nan in a slider still uses up the press and
            // counts as handled.
            saveHandledSinceRelease_ = true;
            f.saves = true;
            ++handledSaves_;
            const double x = slider(script, contract::kStartX);
            const double y = slider(script, contract::kStartY);
            const double z = contract::sceneZ(slider(script, contract::kStartZ));
            if (std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) {
                if (!text_.empty() && !std::isspace(static_cast<unsigned char>(text_.back()))) {
                    text_ += '\n';
                }
                text_ += contract::waypointRecord(x, y, z);
                exists_ = true;
                ++appendedRecords_;
            }
        }
    }
    simulating_ = f.simulates;
    clock_ = t;
    return f;
}

void ExpectedSession::reload()
{
    clock_ = 0.0;
    simulating_ = false;
    saveHandledSinceRelease_ = false;
}
