#include "tests/reliability/expected_session.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSave = 26;
constexpr int kStartX = 15;
constexpr int kStartY = 17;
constexpr int kStartZ = 19;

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
{
}

std::string ExpectedSession::record(double x, double y, double z)
{
    const int length = std::snprintf(nullptr, 0, "%f %f %f\n ", x, y, z);
    std::vector<char> text(std::size_t(length) + 1);
    std::snprintf(text.data(), text.size(), "%f %f %f\n ", x, y, z);
    return std::string(text.data(), std::size_t(length));
}

ExpectedSession::Frame ExpectedSession::frame(const HostScript& script)
{
    Frame f{};
    const double t = script.time;
    f.simulates = t - clock_ > 0.0001;
    if (!f.simulates) {
        if (simulating_) {
            saveHandledSinceRelease_ = false;  // a run ended
        }
        if (!pressed(script, kSave)) {
            saveHandledSinceRelease_ = false;
        } else if (!saveHandledSinceRelease_) {
            saveHandledSinceRelease_ = true;
            f.saves = true;
            ++handledSaves_;
            const double x = slider(script, kStartX);
            const double y = slider(script, kStartY);
            const double z = slider(script, kStartZ) - 20.0;
            if (std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) {
                if (!text_.empty() && !std::isspace(static_cast<unsigned char>(text_.back()))) {
                    text_ += '\n';
                }
                text_ += record(x, y, z);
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
