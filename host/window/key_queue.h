#pragma once
// The window's keys as they are pressed: GLFW's key callback queues every
// press (and each repeat of a key bound to repeat), so a tap however short
// is seen, and a frame takes them up to and including the first that moves
// the clock, so each tap of S is a step of its own, drawn before the next.

#include <deque>
#include <functional>

#include "host/window/key_bindings.h"

struct GLFWwindow;

class KeyQueue {
public:
    // Queues `window`'s keys from now on (the window's user pointer is this
    // queue). Before the GUI's back end starts, which chains to the
    // callback it finds.
    void listenTo(GLFWwindow* window);

    // Takes the queued keys up to and including the first bound one that
    // moves the clock, handing each bound key's binding to `perform`. While
    // `typing` (a widget takes the keyboard) a key is the widget's text,
    // unless it is bound to work while typing.
    void take(bool typing, const std::function<void(const KeyBinding&)>& perform);

private:
    struct Press {
        int key;
        int mods;
    };
    static void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);

    std::deque<Press> presses_;
};
