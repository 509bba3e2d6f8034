/*
 * Catches GLFW's key and character events in callbacks and lets them out frame by frame through
 * two queues. Once holdTypedKeys has run, hold passes an event to the GUI back end at once or
 * keeps it in held_ for frameBegins; the back end's key callback then chains to onKey, which fills
 * presses_ for take. The callbacks find the queue through the window's user pointer. listenTo, the
 * back end's start and holdTypedKeys must run in that order.
 */
#include "host/window/key_queue.h"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>

namespace {

// Bounded: a stalled frame must not gather keys without end.
constexpr std::size_t kMostQueued = 1000;

}  // namespace

void KeyQueue::listenTo(GLFWwindow* window)
{
    glfwSetWindowUserPointer(window, this);
    glfwSetKeyCallback(window, onKey);
}

void KeyQueue::onKey(GLFWwindow* window, int key, int /*scancode*/, int action, int mods)
{
    auto* self = static_cast<KeyQueue*>(glfwGetWindowUserPointer(window));
    const KeyBinding* binding = findKeyBinding(key, mods);
    // Releases are not queued. A press of an unbound key is, and take drops it.
    const bool counts = action == GLFW_PRESS || (action == GLFW_REPEAT && binding != nullptr && binding->repeats());
    if (self != nullptr && counts && self->presses_.size() < kMostQueued) {
        self->presses_.push_back({key, mods});
    }
}

void KeyQueue::take(bool typing, const std::function<void(const KeyBinding&)>& perform)
{
    while (!presses_.empty()) {
        const Press press = presses_.front();
        presses_.pop_front();
        const KeyBinding* binding = findKeyBinding(press.key, press.mods);
        if (binding == nullptr || (typing && !binding->whileTyping())) {
            continue;
        }
        perform(*binding);
        // One clock key a frame: each is drawn before the next is taken.
        if (binding->movesTheClock()) {
            break;
        }
    }
}

void KeyQueue::holdTypedKeys(GLFWwindow* window)
{
    // These replace the callbacks the back end installed, so hold and give call the back end's by
    // hand.
    glfwSetKeyCallback(window, onTypedKey);
    glfwSetCharCallback(window, onTypedCharacter);
}

bool KeyQueue::give(GLFWwindow* window, const GuiEvent& event)
{
    // After a key, characters wait too: with Return down, Return up and an "a" held, three frames
    // give them one by one.
    if (keyGiven_) {
        return false;
    }
    if (event.character != 0) {
        ImGui_ImplGlfw_CharCallback(window, event.character);
    } else {
        keyGiven_ = true;
        // The back end's callback, which also hands the key to onKey.
        ImGui_ImplGlfw_KeyCallback(window, event.key, event.scancode, event.action, event.mods);
    }
    return true;
}

void KeyQueue::hold(GLFWwindow* window, const GuiEvent& event)
{
    const bool typing = ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().WantTextInput;
    if (!typing && held_.empty()) {
        // Not typing: every key and character at once, as the back end has them.
        if (event.character != 0) {
            ImGui_ImplGlfw_CharCallback(window, event.character);
        } else {
            ImGui_ImplGlfw_KeyCallback(window, event.key, event.scancode, event.action, event.mods);
        }
    } else if (!(held_.empty() && give(window, event)) && held_.size() < kMostQueued) {
        held_.push_back(event);
    }
}

void KeyQueue::onTypedKey(GLFWwindow* window, int key, int scancode, int action, int mods)
{
    auto* self = static_cast<KeyQueue*>(glfwGetWindowUserPointer(window));
    if (self != nullptr) {
        self->hold(window, {key, scancode, action, mods, 0});
    }
}

void KeyQueue::onTypedCharacter(GLFWwindow* window, unsigned character)
{
    auto* self = static_cast<KeyQueue*>(glfwGetWindowUserPointer(window));
    if (self != nullptr && character != 0) {
        self->hold(window, {0, 0, 0, 0, character});
    }
}

void KeyQueue::frameBegins(GLFWwindow* window)
{
    keyGiven_ = false;
    while (!held_.empty() && give(window, held_.front())) {
        held_.pop_front();
    }
}
