// Drawing: the OpenGL state every frame leaves behind and the values it
// hands to the drawing library and to OpenGL's transforms, on every frame
// of the sweep: the initial panel playing, then every button held and every
// slider at its ends, its initial value and values between.

#include "host/validate/check_families.h"
#include "host/validate/session_play.h"

namespace {

CheckOutcome sweptFor(const CheckSettings& settings, FrameAspect aspect)
{
    std::string error;
    std::unique_ptr<PluginUnderTest> plugin = PluginUnderTest::ready(settings, &error);
    if (!plugin) {
        return skipped("the plug-in does not start: " + error);
    }
    const SessionPlan plan = sweepSession(plugin->host().panel(), settings.strictness);
    const SessionFault fault = playSession(*plugin, plan, {aspect});
    return fault.found() ? failed(fault.text(plan.name)) : passed();
}

template <FrameAspect Aspect>
CheckOutcome swept(const CheckSettings& settings)
{
    return sweptFor(settings, Aspect);
}

}  // namespace

std::vector<ValidationCheck> drawingChecks()
{
    return {
        {"drawing.gl-errors", "no OpenGL error is raised in any frame of the sweep", 120, swept<FrameAspect::GlErrors>},
        {"drawing.stack-depths", "the matrix and attribute stacks are as deep after every frame as before", 120,
         swept<FrameAspect::Stacks>},
        {"drawing.matrix-mode", "every frame leaves GL_MODELVIEW selected, as the boundary promises the next", 120,
         swept<FrameAspect::MatrixMode>},
        {"drawing.finite-values", "no NaN or infinite value given to a primitive or left in a transform", 120,
         swept<FrameAspect::FiniteValues>},
        {"drawing.framebuffer", "every frame leaves the draw and read framebuffer bindings as it found them", 120,
         swept<FrameAspect::Framebuffer>},
        {"drawing.pixel-pack",
         "every frame leaves the pixel pack state (alignment, row length, skips, buffer) as it "
         "found it",
         120, swept<FrameAspect::PixelPack>},
        {"drawing.host-state",
         "every frame leaves the viewport, GL_SCISSOR_TEST and the render mode as the host set "
         "them",
         120, swept<FrameAspect::HostState>},
    };
}
