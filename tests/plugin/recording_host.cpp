/*
 * Callbacks with plain C signatures log their arguments or bump a counter in one global record,
 * and the answering ones reply from its maps, which slider registration seeds.
 */
#include "tests/plugin/recording_host.h"

HostRecord host;

namespace {

void recordUnused() { ++host.unusedCallbackCalls; }

void recordSlider(int id, const char* label, float minimum, float maximum, float step, float initial)
{
    host.sliders.push_back({id, label, minimum, maximum, step, initial});
    // emplace leaves an existing entry alone, so a value set before registration outlives the
    // initial one.
    host.sliderValues.emplace(id, initial);
}

void recordButton(int id, const char* label, int zero) { host.buttons.push_back({id, label, zero}); }

double answerSlider(int modelId, int controlId)
{
    host.sliderReads.push_back({modelId, controlId});
    const auto it = host.sliderValues.find(controlId);
    // Looking up with find adds no entry, so reading an unregistered id gives 0.0 without blocking
    // a later registration's initial value.
    return it != host.sliderValues.end() ? it->second : 0.0;
}

bool answerButton(int modelId, int controlId)
{
    host.buttonReads.push_back({modelId, controlId});
    const auto it = host.buttonStates.find(controlId);
    return it != host.buttonStates.end() && it->second;
}

double answerTime()
{
    ++host.timeReads;
    return host.animationTime;
}

}  // namespace

void patchRecordingHost(const PluginCopy& plugin)
{
    plugin.patchControl(recordUnused, recordSlider, recordButton, recordUnused, answerSlider, recordUnused,
                        answerButton, answerTime, recordUnused, recordUnused);
}
