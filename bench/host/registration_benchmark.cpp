// Registering a plug-in's controls: a million sliders into one panel, each
// id checked against all before it, then each found by id, as the plug-in's
// reads do. Both stay linear in the number of controls.

#include <benchmark/benchmark.h>

#include <string>

#include "host/controls/control_panel.h"

namespace {

void BM_RegisterSliders(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ControlPanel panel;
        for (int id = 0; id < count; ++id) {
            panel.addSlider(id, "slider", 0.0f, 1.0f, 0.01f, 0.5f);
        }
        benchmark::DoNotOptimize(panel.controls().data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RegisterSliders)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ReadSlidersById(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    ControlPanel panel;
    for (int id = 0; id < count; ++id) {
        panel.addSlider(id, "s" + std::to_string(id), 0.0f, 1.0f, 0.01f, 0.5f);
    }
    int id = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(panel.findById(id)->value);
        id = id + 1 == count ? 0 : id + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadSlidersById)->Arg(1000)->Arg(1000000);

}  // namespace
