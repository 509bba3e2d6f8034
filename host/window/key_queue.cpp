#include "host/window/key_queue.h"

#include <GLFW/glfw3.h>

void KeyQueue::listenTo(GLFWwindow* window)
{
    glfwSetWindowUserPointer(window, this);
    glfwSetKeyCallback(window, onKey);
}

void KeyQueue::onKey(GLFWwindow* window, int key, int /*scancode*/, int action, int mods)
{
    auto* self = static_cast<KeyQueue*>(glfwGetWindowUserPointer(window));
    const KeyBinding* binding = findKeyBinding(key, mods);
    const bool counts = action == GLFW_PRESS || (action == GLFW_REPEAT && binding != nullptr && binding->repeats());
    // Bounded: a stalled frame must not gather keys without end.
    constexpr std::size_t kMostQueued = 1000;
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
