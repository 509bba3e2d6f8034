/*
 * Compares the OpenGL state around a drawn frame and puts the first fault into words. The table
 * kStates drives most of it: `before` stores one expected value for each entry, and `after` reads
 * the same entries again and compares them by position. OpenGL errors, the matrix mode and
 * non-finite values need no stored value and are judged in `after` alone, from the monitor's
 * lines, the current state and the frame's recorded calls. `before` must therefore run ahead of
 * the frame and `after` behind it, with the same OpenGL context current. An empty string means no
 * fault throughout.
 */
#include "host/validate/frame_state_checks.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>

#include "host/text/number_text.h"

namespace {

// One piece of OpenGL state a frame must leave as it found it.
struct ComparedState {
    // Decides whether the entry is looked at at all, and for Stacks also which wording the fault
    // gets.
    FrameAspect aspect;
    GLenum name;
    int index;         // which value of a vector state (the viewport's 4), else 0
    bool enable;       // read with glIsEnabled, not glGetIntegerv
    const char* what;  // as the fault names it
    const char* hint;  // why it matters, for the fault's end
};

// The hints begin with a space because changedState appends them directly to its sentence.
const char* const kPushWithoutPop = " (a push without its pop)";
const char* const kLeftBound = " (bind it back: the host reads its picture from its own framebuffer)";
const char* const kPackState = " (the host's read-back of the picture relies on it)";
const char* const kHostSets = " (the host sets it up for every frame and relies on it after)";

// The position in this table links an entry to its value in before_, and its order decides which
// of several changes is reported. A new entry with aspect HostState also needs its expected value
// in promisedHostState.
const ComparedState kStates[] = {
    {FrameAspect::Stacks, GL_MODELVIEW_STACK_DEPTH, 0, false, "the modelview matrix stack", kPushWithoutPop},
    {FrameAspect::Stacks, GL_PROJECTION_STACK_DEPTH, 0, false, "the projection matrix stack", kPushWithoutPop},
    {FrameAspect::Stacks, GL_TEXTURE_STACK_DEPTH, 0, false, "the texture matrix stack", kPushWithoutPop},
    {FrameAspect::Stacks, GL_ATTRIB_STACK_DEPTH, 0, false, "the attribute stack", kPushWithoutPop},
    {FrameAspect::Stacks, GL_CLIENT_ATTRIB_STACK_DEPTH, 0, false, "the client attribute stack", kPushWithoutPop},
    {FrameAspect::Framebuffer, GL_DRAW_FRAMEBUFFER_BINDING, 0, false, "the draw framebuffer binding", kLeftBound},
    {FrameAspect::Framebuffer, GL_READ_FRAMEBUFFER_BINDING, 0, false, "the read framebuffer binding", kLeftBound},
    {FrameAspect::PixelPack, GL_PACK_ALIGNMENT, 0, false, "GL_PACK_ALIGNMENT", kPackState},
    {FrameAspect::PixelPack, GL_PACK_ROW_LENGTH, 0, false, "GL_PACK_ROW_LENGTH", kPackState},
    {FrameAspect::PixelPack, GL_PACK_SKIP_ROWS, 0, false, "GL_PACK_SKIP_ROWS", kPackState},
    {FrameAspect::PixelPack, GL_PACK_SKIP_PIXELS, 0, false, "GL_PACK_SKIP_PIXELS", kPackState},
    {FrameAspect::PixelPack, GL_PACK_SWAP_BYTES, 0, false, "GL_PACK_SWAP_BYTES", kPackState},
    {FrameAspect::PixelPack, GL_PACK_LSB_FIRST, 0, false, "GL_PACK_LSB_FIRST", kPackState},
    {FrameAspect::PixelPack, GL_PACK_IMAGE_HEIGHT, 0, false, "GL_PACK_IMAGE_HEIGHT", kPackState},
    {FrameAspect::PixelPack, GL_PACK_SKIP_IMAGES, 0, false, "GL_PACK_SKIP_IMAGES", kPackState},
    {FrameAspect::PixelPack, GL_PIXEL_PACK_BUFFER_BINDING, 0, false, "the pixel pack buffer binding", kPackState},
    {FrameAspect::HostState, GL_VIEWPORT, 0, false, "the viewport's x", kHostSets},
    {FrameAspect::HostState, GL_VIEWPORT, 1, false, "the viewport's y", kHostSets},
    {FrameAspect::HostState, GL_VIEWPORT, 2, false, "the viewport's width", kHostSets},
    {FrameAspect::HostState, GL_VIEWPORT, 3, false, "the viewport's height", kHostSets},
    {FrameAspect::HostState, GL_SCISSOR_TEST, 0, true, "GL_SCISSOR_TEST", kHostSets},
    {FrameAspect::HostState, GL_RENDER_MODE, 0, false, "the render mode", kHostSets},
};

long long readState(const ComparedState& state)
{
    if (state.enable) {
        return glIsEnabled(state.name) ? 1 : 0;
    }
    // GL_VIEWPORT writes four integers, so the array must hold four even though one is returned.
    // `index` has to stay below 4.
    GLint values[4] = {0, 0, 0, 0};
    glGetIntegerv(state.name, values);
    return values[state.index];
}

bool wanted(const std::vector<FrameAspect>& aspects, FrameAspect aspect)
{
    for (FrameAspect a : aspects) {
        if (a == aspect) {
            return true;
        }
    }
    return false;
}

// Depths read as a count and other state as a value: "the modelview matrix stack is 3 deep after
// the frame, 2 before (a push without its pop)".
std::string changedState(const ComparedState& state, long long before, long long after)
{
    if (state.aspect == FrameAspect::Stacks) {
        return std::string(state.what) + " is " + std::to_string(after) + " deep after the frame, " +
               std::to_string(before) + " before" + state.hint;
    }
    return std::string(state.what) + " is left at " + std::to_string(after) + ", " + std::to_string(before) +
           " before the frame" + state.hint;
}

// Takes errors from the monitor's lines and does not call glGetError, so it depends on those lines
// containing the words "OpenGL error".
std::string glErrorFault(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        if (line.find("OpenGL error") != std::string::npos) {
            return line;
        }
    }
    return "";
}

// Compared with a fixed mode and not with the mode before the frame, so no stored value is needed.
std::string matrixModeFault()
{
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    if (mode == GL_MODELVIEW) {
        return "";
    }
    const char* name = mode == GL_PROJECTION ? "GL_PROJECTION" : mode == GL_TEXTURE ? "GL_TEXTURE" : "another mode";
    return std::string("the matrix mode is left at ") + name + ", not GL_MODELVIEW";
}

const char* primitiveName(ModelerPrimitive primitive)
{
    switch (primitive) {
    case MODELER_BOX: return "box";
    case MODELER_SPHERE: return "sphere";
    case MODELER_CYLINDER: return "cylinder";
    // Any value other than the three shapes is named as the colour call.
    default: return "diffuse_color";
    }
}

// The arguments are tested before the matrix, so a call with both wrong is reported for what it
// was given. Infinities and NaN both fail isfinite. `index` counts from 0 within the frame.
std::string callNotFinite(const ModelerCall& call, int index)
{
    const std::string which = "call " + std::to_string(index) + ", " + primitiveName(call.primitive);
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
    return "";
}

std::string matrixNotFinite(GLenum matrix, const char* what)
{
    // A matrix query writes 16 values, so the array must not be smaller.
    GLdouble values[16];
    glGetDoublev(matrix, values);
    for (double value : values) {
        if (!std::isfinite(value)) {
            return std::string(what) + " after the frame holds " + numberText(value);
        }
    }
    return "";
}

std::string finiteFault(const FrameRecord& record)
{
    // Calls are searched before the final matrices, because a call's number tells more about where
    // the bad value came in. The matrices then catch a bad transform that no later call was drawn
    // under. The modelview is reported ahead of the projection.
    int index = 0;
    for (const ModelerCall& call : record.calls) {
        std::string fault = callNotFinite(call, index++);
        if (!fault.empty()) {
            return fault;
        }
    }
    // The transforms, by the matrices they leave.
    std::string fault = matrixNotFinite(GL_MODELVIEW_MATRIX, "the modelview matrix");
    return fault.empty() ? matrixNotFinite(GL_PROJECTION_MATRIX, "the projection matrix") : fault;
}

// What the host sets up for every frame, as the boundary promises it: the
// frame's own area, no scissor test, rendering (not feedback).
long long promisedHostState(const ComparedState& state, const int viewport[4])
{
    if (state.name == GL_VIEWPORT) {
        return viewport[state.index];
    }
    // The 0 stands for GL_SCISSOR_TEST being disabled, matching what readState returns for it.
    return state.name == GL_RENDER_MODE ? GL_RENDER : 0;
}

}  // namespace

const std::vector<FrameAspect>& allFrameAspects()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<FrameAspect> all = {
        FrameAspect::GlErrors,    FrameAspect::Stacks,    FrameAspect::MatrixMode, FrameAspect::FiniteValues,
        FrameAspect::Framebuffer, FrameAspect::PixelPack, FrameAspect::HostState};
    return all;
}

// Clears the last frame's values and stores one for each table entry. Aspects not asked for get a
// 0 that is never compared, which keeps the positions aligned. Host state is taken from what was
// promised and not read back, so a frame is measured against the promise even if the state was
// already different.
void FrameStateChecks::before(const int viewport[4])
{
    before_.clear();
    for (const ComparedState& state : kStates) {
        const bool looked = wanted(aspects_, state.aspect);
        before_.push_back(!looked                                  ? 0
                          : state.aspect == FrameAspect::HostState ? promisedHostState(state, viewport)
                                                                   : readState(state));
    }
}

// Stops at the first fault, in the order OpenGL errors, table entries, matrix mode, finite values;
// later tests run just while `fault` is empty.
std::string FrameStateChecks::after(const FrameRecord& record, const std::vector<std::string>& newMonitorLines) const
{
    std::string fault;
    if (wanted(aspects_, FrameAspect::GlErrors)) {
        fault = glErrorFault(newMonitorLines);
    }
    // The bound on before_.size() means that without an earlier `before` no table entry is
    // compared.
    for (size_t i = 0; fault.empty() && i < std::size(kStates) && i < before_.size(); ++i) {
        if (wanted(aspects_, kStates[i].aspect)) {
            const long long now = readState(kStates[i]);
            fault = now == before_[i] ? "" : changedState(kStates[i], before_[i], now);
        }
    }
    if (fault.empty() && wanted(aspects_, FrameAspect::MatrixMode)) {
        fault = matrixModeFault();
    }
    if (fault.empty() && wanted(aspects_, FrameAspect::FiniteValues)) {
        fault = finiteFault(record);
    }
    return fault;
}
