// Drawing: the OpenGL state a frame leaves behind and the values it hands
// to the drawing library and to OpenGL's transforms.

#include <GL/gl.h>

#include <cmath>

#include "host/text/number_text.h"
#include "host/validate/check_families.h"
#include "host/validate/plugin_under_test.h"

namespace {

constexpr int kFrames = 90;

std::string atFrame(int frame) { return "frame " + std::to_string(frame) + ", redraw_driver: "; }

// Runs kFrames frames playing; `after` looks at each frame once drawn (the
// context still current) and returns a reason to fail, or empty.
template <typename Before, typename After>
CheckOutcome eachFrame(const CheckSettings& settings, Before before, After after)
{
    std::string error;
    std::unique_ptr<PluginUnderTest> plugin = PluginUnderTest::ready(settings, &error);
    if (!plugin) {
        return skipped("the plug-in does not start: " + error);
    }
    plugin->host().clock().play();
    for (int i = 0; i < kFrames; ++i) {
        plugin->beginFrame();
        before();
        const FrameRecord record = plugin->drawFrame();
        const std::string fault = after(record);
        if (!fault.empty()) {
            return failed(atFrame(i) + fault);
        }
        plugin->endFrame(record);
    }
    return passed();
}

CheckOutcome noGlError(const CheckSettings& settings)
{
    // The host reads the errors a frame leaves (and so clears them); its
    // monitor says which, once each kind.
    std::string error;
    std::unique_ptr<PluginUnderTest> plugin = PluginUnderTest::ready(settings, &error);
    if (!plugin) {
        return skipped("the plug-in does not start: " + error);
    }
    plugin->host().clock().play();
    for (int i = 0; i < kFrames; ++i) {
        plugin->frame();
        for (const std::string& line : plugin->monitorLines()) {
            if (line.find("OpenGL error") != std::string::npos) {
                return failed(atFrame(i) + line);
            }
        }
    }
    return passed();
}

struct StackDepths {
    GLint modelview = 0, projection = 0, texture = 0, attributes = 0, clientAttributes = 0;
    static StackDepths now()
    {
        StackDepths d;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &d.modelview);
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &d.projection);
        glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &d.texture);
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &d.attributes);
        glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &d.clientAttributes);
        return d;
    }
};

std::string depthChange(const char* stack, GLint before, GLint after)
{
    if (before == after) {
        return "";
    }
    return std::string("the ") + stack + " stack is " + std::to_string(after) + " deep after the frame, " +
           std::to_string(before) + " before (a push without its pop)";
}

CheckOutcome stacksAsDeep(const CheckSettings& settings)
{
    StackDepths before;
    return eachFrame(
        settings, [&before] { before = StackDepths::now(); },
        [&before](const FrameRecord&) {
            const StackDepths after = StackDepths::now();
            std::string fault = depthChange("modelview matrix", before.modelview, after.modelview);
            if (fault.empty()) fault = depthChange("projection matrix", before.projection, after.projection);
            if (fault.empty()) fault = depthChange("texture matrix", before.texture, after.texture);
            if (fault.empty()) fault = depthChange("attribute", before.attributes, after.attributes);
            if (fault.empty()) fault = depthChange("client attribute", before.clientAttributes, after.clientAttributes);
            return fault;
        });
}

CheckOutcome matrixMode(const CheckSettings& settings)
{
    return eachFrame(
        settings, [] {},
        [](const FrameRecord&) -> std::string {
            GLint mode = 0;
            glGetIntegerv(GL_MATRIX_MODE, &mode);
            if (mode == GL_MODELVIEW) {
                return "";
            }
            return std::string("the matrix mode is left at ") +
                   (mode == GL_PROJECTION ? "GL_PROJECTION"
                    : mode == GL_TEXTURE  ? "GL_TEXTURE"
                                          : "another mode") +
                   ", not GL_MODELVIEW";
        });
}

const char* primitiveName(ModelerPrimitive primitive)
{
    switch (primitive) {
    case MODELER_BOX: return "box";
    case MODELER_SPHERE: return "sphere";
    case MODELER_CYLINDER: return "cylinder";
    default: return "diffuse_color";
    }
}

std::string firstNotFinite(const GLdouble* values, int count, const std::string& what)
{
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) {
            return what + " holds " + numberText(values[i]);
        }
    }
    return "";
}

CheckOutcome finiteValues(const CheckSettings& settings)
{
    return eachFrame(
        settings, [] {},
        [](const FrameRecord& record) -> std::string {
            int index = 0;
            for (const ModelerCall& call : record.calls) {
                const std::string which = "call " + std::to_string(index++) + ", " + primitiveName(call.primitive);
                for (double arg : call.args) {
                    if (!std::isfinite(arg)) {
                        return which + " was given " + numberText(arg);
                    }
                }
                for (float entry : call.modelview) {
                    if (!std::isfinite(entry)) {
                        return which + " was drawn under a modelview matrix holding " + numberText(entry);
                    }
                }
            }
            // The transforms, by the matrices they leave.
            GLdouble matrix[16];
            glGetDoublev(GL_MODELVIEW_MATRIX, matrix);
            std::string fault = firstNotFinite(matrix, 16, "the modelview matrix after the frame");
            if (fault.empty()) {
                glGetDoublev(GL_PROJECTION_MATRIX, matrix);
                fault = firstNotFinite(matrix, 16, "the projection matrix after the frame");
            }
            return fault;
        });
}

}  // namespace

std::vector<ValidationCheck> drawingChecks()
{
    return {
        {"drawing.gl-errors", "no OpenGL error is raised in any frame", 60, noGlError},
        {"drawing.stack-depths", "the matrix and attribute stacks are as deep after every frame as before", 60,
         stacksAsDeep},
        {"drawing.matrix-mode", "every frame leaves GL_MODELVIEW selected, as the boundary promises the next", 60,
         matrixMode},
        {"drawing.finite-values", "no NaN or infinite value given to a primitive or left in a transform", 60,
         finiteValues},
    };
}
