#include "host/validate/plugin_under_test.h"

#include <cstring>

#include "host/controls/apply_action.h"
#include "host/validate/check_progress.h"

namespace {
// Small: the checks look at what the plug-in does, not at the picture.
constexpr int kSide = 64;
HeadlessSurface* processSurface = nullptr;
}  // namespace

bool processHasSurface() { return processSurface != nullptr; }

std::unique_ptr<PluginUnderTest> PluginUnderTest::load(const CheckSettings& settings, std::string* error)
{
    std::unique_ptr<PluginUnderTest> plugin(new PluginUnderTest());
    HostSetup setup;
    setup.pluginPath = settings.pluginPath;
    setup.modelerPath = settings.modelerPath;
    setup.samples = 1;
    // The checks look at the GL state a frame leaves: the host's putting it
    // back would hide it from them.
    setup.putBackGlState = false;
    auto lines = plugin->lines_;
    plugin->host_ = ModelerHost::load(
        setup, [lines](const std::string& line) { lines->push_back(line); }, error);
    if (!plugin->host_) {
        return nullptr;
    }
    // One surface for the process, made once and kept to its end, as the
    // host keeps its context: Mesa loses memory to every display it
    // terminates, which the leak checker would count against the validator
    // in --in-process. The checks set controls through the host's panel, so
    // the surface's button presser (bound to a panel of its own) goes unused.
    static ControlPanel unusedPanel;
    if (!processSurface) {
        processSurface = HeadlessSurface::create(kSide, kSide, 1, unusedPanel, error).release();
        if (!processSurface) {
            return nullptr;
        }
    }
    plugin->surface_ = processSurface;
    plugin->surface_->beginFrame();
    return plugin;
}

bool PluginUnderTest::initialise(std::string* error)
{
    reportProgress("init", -1);
    bool initialised = false;
    if (!host_->initialise(&initialised, error)) {
        return false;
    }
    if (!initialised) {
        *error = "init returned false";
        return false;
    }
    return true;
}

std::unique_ptr<PluginUnderTest> PluginUnderTest::ready(const CheckSettings& settings, std::string* error)
{
    std::unique_ptr<PluginUnderTest> plugin = load(settings, error);
    if (!plugin || !plugin->initialise(error)) {
        return nullptr;
    }
    return plugin;
}

void PluginUnderTest::beginFrame() { surface_->beginFrame(); }

FrameRecord PluginUnderTest::drawFrame()
{
    reportProgress("redraw_driver", frames_, context_.c_str());
    const DrawArea area = surface_->drawArea();
    FrameRecord record = host_->drawFrame(area.width, area.height, area.x, area.y);
    ++frames_;
    return record;
}

void PluginUnderTest::endFrame(const FrameRecord& record) { surface_->finishFrame(record); }

FrameRecord PluginUnderTest::frame()
{
    beginFrame();
    FrameRecord record = drawFrame();
    endFrame(record);
    return record;
}

void PluginUnderTest::viewport(int area[4]) const
{
    const DrawArea drawn = surface_->drawArea();
    area[0] = drawn.x;
    area[1] = drawn.y;
    area[2] = drawn.width;
    area[3] = drawn.height;
}

void PluginUnderTest::apply(const UserAction& action)
{
    PanelButtonPresser presser(host_->panel());
    ActionTargets targets{host_->panel(), host_->clock(), presser, host_->camera()};
    applyAction(action, targets);
}

unsigned long long frameDigest(const FrameRecord& record)
{
    // FNV-1a over each call's bytes: the same calls give the same number.
    unsigned long long digest = 1469598103934665603ull;
    for (const ModelerCall& call : record.calls) {
        unsigned char bytes[sizeof(ModelerCall)];
        std::memset(bytes, 0, sizeof bytes);
        bytes[0] = static_cast<unsigned char>(call.primitive);
        std::memcpy(bytes + 1, call.args, sizeof call.args);
        std::memcpy(bytes + 1 + sizeof call.args, call.modelview, sizeof call.modelview);
        for (unsigned char byte : bytes) {
            digest = (digest ^ byte) * 1099511628211ull;
        }
    }
    return digest;
}
