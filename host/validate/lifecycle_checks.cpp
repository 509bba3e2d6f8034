// Lifecycle: what the plug-in does with the calls and callbacks of the
// boundary, from patchControl to its frames.

#include <cmath>
#include <set>

#include "host/abi/modeler_library.h"
#include "host/text/number_text.h"
#include "host/text/printable_text.h"
#include "host/text/quoted_text.h"
#include "host/validate/callback_thread_watch.h"
#include "host/validate/check_families.h"
#include "host/validate/plugin_under_test.h"
#include "host/validate/session_play.h"

namespace {

// Frames enough for a plug-in that does something late in its first second.
constexpr int kLifecycleFrames = 90;

// A plug-in that fails to load or initialise gives a skip here, not a failure. callOrder is the
// check that fails when initialisation is refused, so the others don't repeat that verdict for a
// promise they never got to test.
CheckOutcome notReady(const std::string& error) { return skipped("the plug-in does not start: " + error); }

// Results are not returned: callers read the monitor lines or the host's counters afterwards, and
// those cover start-up as well as these frames.
void drawFrames(PluginUnderTest& plugin, int count)
{
    plugin.host().clock().play();
    for (int i = 0; i < count; ++i) {
        plugin.frame();
    }
}

// The first monitor line containing `words`, or empty.
std::string monitorLine(const PluginUnderTest& plugin, const std::string& words)
{
    // The lines go back to the loading of the plug-in, so a match may come from patchControl or
    // init as well as from a frame.
    for (const std::string& line : plugin.monitorLines()) {
        if (line.find(words) != std::string::npos) {
            return line;
        }
    }
    // Empty stands for "no such line", and callers take it as a pass. The words searched for must
    // therefore stay in step with the monitor's wording, or a fault goes by unnoticed.
    return "";
}

// Calls load and initialise separately instead of ready, because the two outcomes differ here: a
// plug-in that will not load is a skip, while one that loads and then refuses to initialise breaks
// the promise under test.
CheckOutcome callOrder(const CheckSettings& settings)
{
    std::string error;
    std::unique_ptr<PluginUnderTest> plugin = PluginUnderTest::load(settings, &error);
    if (!plugin) {
        return skipped("the plug-in will not load: " + error);
    }
    if (!plugin->initialise(&error)) {
        return failed(error + ", after patchControl, getExportModelName and assignID");
    }
    // The baseline for the second init: a panel of 5 controls must still hold 5 afterwards, so
    // registering the same ones again shows up as 10.
    const size_t controls = plugin->host().panel().controls().size();
    plugin->frame();
    // Starts false, so only a second init that really reports true gets past the test below. The
    // host is called directly, and both its own result and the plug-in's answer must be true.
    bool again = false;
    std::string ignored;
    // A second init does nothing and returns true.
    if (!plugin->host().initialise(&again, &ignored) || !again) {
        return failed("a second init returned false");
    }
    if (plugin->host().panel().controls().size() != controls) {
        return failed("a second init registered controls again");
    }
    return passed();
}

CheckOutcome controlsOnlyInInit(const CheckSettings& settings)
{
    std::string error;
    std::unique_ptr<PluginUnderTest> plugin = PluginUnderTest::ready(settings, &error);
    if (!plugin) {
        return notReady(error);
    }
    // The frames must run before the monitor is searched, since a control registered late, say in
    // the 80th frame, is reported only then.
    drawFrames(*plugin, kLifecycleFrames);
    const std::string line = monitorLine(*plugin, "outside init");
    return line.empty() ? passed() : failed(line);
}

CheckOutcome labels(const CheckSettings& settings)
{
    std::string error;
    std::unique_ptr<PluginUnderTest> plugin = PluginUnderTest::ready(settings, &error);
    if (!plugin) {
        return notReady(error);
    }
    // Asked of the monitor first, because its line describes the registration itself; the loop
    // below sees only what the panel holds.
    const std::string unlabelled = monitorLine(*plugin, "with no label");
    if (!unlabelled.empty()) {
        return failed(unlabelled);
    }
    std::set<std::string> seen;
    for (const Control& control : plugin->host().panel().controls()) {
        const std::string id = "control id " + std::to_string(control.id);
        if (control.label.empty()) {
            return failed(id + " has an empty label");
        }
        // A label that printableText changes holds something unprintable. The message shows the
        // converted form, so the report itself stays readable.
        if (printableText(control.label) != control.label) {
            return failed(id + " has a label that does not print: " + printableText(control.label));
        }
        // insert gives false when the label is already in the set. Sliders and buttons share the
        // set, so a slider and a button both labelled "Speed" fail, and the later one in panel
        // order is named. The comparison is exact: "Speed" and "speed" are different labels.
        if (!seen.insert(control.label).second) {
            return failed(id + " has the label " + shownQuoted(control.label) + " of another control");
        }
    }
    return passed();
}

CheckOutcome ranges(const CheckSettings& settings)
{
    std::string error;
    std::unique_ptr<PluginUnderTest> plugin = PluginUnderTest::ready(settings, &error);
    if (!plugin) {
        return notReady(error);
    }
    for (const Control& control : plugin->host().panel().controls()) {
        if (control.kind != ControlKind::Slider) {
            continue;
        }
        const std::string slider = "slider " + shownQuoted(control.label) + " (id " + std::to_string(control.id) + ")";
        // Must come before the comparison below: every ordering test against NaN is false, so a
        // NaN minimum would pass as not above the maximum.
        if (!std::isfinite(control.minimum) || !std::isfinite(control.maximum)) {
            return failed(slider + " has a range that is not finite: " + numberText(control.minimum) + " to " +
                          numberText(control.maximum));
        }
        // Equal ends are allowed: 2 to 2 passes, 5 to 1 fails.
        if (control.minimum > control.maximum) {
            return failed(slider + " has its minimum " + numberText(control.minimum) + " above its maximum " +
                          numberText(control.maximum));
        }
    }
    return passed();
}

CheckOutcome initialValues(const CheckSettings& settings)
{
    std::string error;
    std::unique_ptr<PluginUnderTest> plugin = PluginUnderTest::ready(settings, &error);
    if (!plugin) {
        return notReady(error);
    }
    for (const Control& control : plugin->host().panel().controls()) {
        if (control.kind != ControlKind::Slider) {
            continue;
        }
        // Finiteness is tested on its own so that the verdict on NaN does not hang on how contains
        // compares.
        if (!std::isfinite(control.initial) || !control.contains(control.initial)) {
            return failed("slider " + shownQuoted(control.label) + " (id " + std::to_string(control.id) +
                          ") starts at " + numberText(control.initial) + ", outside its range " +
                          numberText(control.low()) + " to " + numberText(control.high()));
        }
    }
    return passed();
}

CheckOutcome reservedCallbacks(const CheckSettings& settings)
{
    std::string error;
    std::unique_ptr<PluginUnderTest> plugin = PluginUnderTest::ready(settings, &error);
    if (!plugin) {
        return notReady(error);
    }
    drawFrames(*plugin, kLifecycleFrames);
    // The host's count decides the verdict; the monitor line only supplies the text of the
    // failure.
    if (plugin->host().reservedCalls() > 0) {
        return failed(monitorLine(*plugin, "reserved"));
    }
    return passed();
}

// Counts the primitives called outside redraw_driver.
struct PrimitiveWatch {
    bool inRedraw = false;
    int outside = 0;
    // Static, so that it can be passed as a plain function pointer; the watch itself comes back
    // through `user`, which must be the address given to setObserver.
    static void observe(const ModelerCall*, void* user)
    {
        PrimitiveWatch* watch = static_cast<PrimitiveWatch*>(user);
        if (!watch->inRedraw) {
            ++watch->outside;
        }
    }
};

CheckOutcome primitivesOnlyInRedraw(const CheckSettings& settings)
{
    std::string error;
    std::unique_ptr<PluginUnderTest> plugin = PluginUnderTest::load(settings, &error);
    if (!plugin) {
        return skipped("the plug-in will not load: " + error);
    }
    // The same library the host loaded (one handle), watched by this check.
    std::unique_ptr<ModelerLibrary> library = ModelerLibrary::load(settings.modelerPath, &error);
    // The library holds a bare pointer to this local, so every return after setObserver clears the
    // observer first. Locals are destroyed in reverse order: the watch goes before the library and
    // the plug-in, and a primitive called during their teardown would otherwise write to a dead
    // object.
    PrimitiveWatch watch;
    library->setObserver(&PrimitiveWatch::observe, &watch);
    if (!plugin->initialise(&error)) {
        library->setObserver(nullptr, nullptr);
        return notReady(error);
    }
    // inRedraw has not been raised yet, so every primitive called during initialisation has been
    // counted: two box calls in init give "2 drawing calls before the first redraw_driver".
    if (watch.outside > 0) {
        library->setObserver(nullptr, nullptr);
        return failed(std::to_string(watch.outside) + " drawing calls before the first redraw_driver "
                                                      "(in patchControl, getExportModelName, assignID or init)");
    }
    plugin->host().clock().play();
    for (int i = 0; i < kLifecycleFrames; ++i) {
        plugin->beginFrame();
        watch.inRedraw = true;
        FrameRecord record = plugin->drawFrame();
        watch.inRedraw = false;
        plugin->endFrame(record);
    }
    library->setObserver(nullptr, nullptr);
    return passed();
}

// What the host's monitor says of a registration or a read that breaks the
// boundary's id rules.
const char* const kRegistrationFaults[] = {"which it never registered", ") twice;", "with model id", "with no label"};

// A read of a control of the other kind names the id the host found: say so.
std::string registrationFault(const std::string& line, const ControlPanel& panel)
{
    for (const Control& control : panel.controls()) {
        // The comma closes the number, so that id 1 does not match a line about id 12.
        const std::string slider = "read slider id " + std::to_string(control.id) + ",";
        const std::string button = "read button id " + std::to_string(control.id) + ",";
        // Looks for a read of the opposite kind: for a button with id 4, a line holding "read
        // slider id 4," gains "; id 4 is a button". Other lines are returned unchanged.
        if (line.find(control.kind == ControlKind::Button ? slider : button) != std::string::npos) {
            return line + "; id " + std::to_string(control.id) + " is a " +
                   (control.kind == ControlKind::Button ? "button" : "slider");
        }
    }
    return line;
}

CheckOutcome registrations(const CheckSettings& settings)
{
    std::string error;
    std::unique_ptr<PluginUnderTest> plugin = PluginUnderTest::ready(settings, &error);
    if (!plugin) {
        return notReady(error);
    }
    // What playSweep returns is not used: this check judges only by the monitor's lines.
    playSweep(*plugin, settings.strictness);
    // Lines form the outer loop, so the earliest reported fault is the one named, whichever of the
    // phrases it matches.
    for (const std::string& line : plugin->monitorLines()) {
        for (const char* words : kRegistrationFaults) {
            if (line.find(words) != std::string::npos) {
                return failed(registrationFault(line, plugin->host().panel()));
            }
        }
    }
    return passed();
}

CheckOutcome drawingThreadOnly(const CheckSettings& settings)
{
    // Armed before the plug-in is loaded, so that callbacks made during patchControl and init are
    // watched as well as those of the sweep.
    armCallbackThreadWatch();
    std::string error;
    std::unique_ptr<PluginUnderTest> plugin = PluginUnderTest::ready(settings, &error);
    if (!plugin) {
        return notReady(error);
    }
    playSweep(*plugin, settings.strictness);
    const std::string fault = callbackFromAnotherThread();
    return fault.empty() ? passed() : failed(fault);
}

}  // namespace

// The check functions are local to this file, so this table is the only way to reach them; a new
// check runs only once it has an entry here. The number in each entry grows with the work: 30 for
// checks that draw at most one frame, 60 for those that play kLifecycleFrames, 120 for those that
// play the sweep.
std::vector<ValidationCheck> lifecycleChecks()
{
    return {
        {"lifecycle.call-order",
         "takes the calls in the promised order: init returns true after patchControl, "
         "getExportModelName and assignID; a second init returns true and registers nothing",
         30, callOrder},
        {"lifecycle.controls-in-init", "registers sliders and buttons only inside init, never in a frame", 60,
         controlsOnlyInInit},
        {"lifecycle.labels", "every control has a label, printable and unique", 30, labels},
        {"lifecycle.ranges", "every slider's range is finite, with minimum <= maximum", 30, ranges},
        {"lifecycle.initial-values", "every slider starts inside its range", 30, initialValues},
        {"lifecycle.reserved-callbacks", "never calls callbacks 1, 4, 6, 9 or 10 of patchControl", 60,
         reservedCallbacks},
        {"lifecycle.registrations",
         "through the sweep, reads only ids it registered, each as the kind it registered, under its model id, and "
         "registers no id twice and none without a label",
         120, registrations},
        {"lifecycle.drawing-thread", "through the sweep, calls the host's callbacks only from the drawing thread", 120,
         drawingThreadOnly},
        {"lifecycle.primitives-in-redraw", "calls box, sphere, cylinder and diffuse_color only inside redraw_driver",
         60, primitivesOnlyInRedraw},
    };
}
