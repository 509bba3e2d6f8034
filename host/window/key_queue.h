#pragma once
// The window's keys as they are pressed: GLFW's key callback queues every
// press (and each repeat of a key bound to repeat), so a tap however short
// is seen, and a frame takes them up to and including the first that moves
// the clock, so each tap of S is a step of its own, drawn before the next.
// While the GUI takes text (a slider's typed value), its keys and characters
// go to it in order, at most one key change a frame and no character after
// it in that frame: the GUI reads a key as down or up once a frame (a tap of
// Return or Backspace shorter than a frame would be lost) and takes a
// frame's characters before its keys.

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

    // Once the GUI's back end has started: its key events pass through here
    // first, and are held while it takes text (see above).
    void holdTypedKeys(GLFWwindow* window);
    // Before each frame's events: the held key events the GUI may now have,
    // each key at most one change a frame.
    void frameBegins(GLFWwindow* window);

private:
    struct Press {
        int key;
        int mods;
    };
    // A key change, or a character typed (`character` not 0).
    struct GuiEvent {
        int key, scancode, action, mods;
        unsigned character;
    };
    static void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void onTypedKey(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void onTypedCharacter(GLFWwindow* window, unsigned character);
    void hold(GLFWwindow* window, const GuiEvent& event);
    // Whether `event` may go to the GUI in this frame; if so, it goes.
    bool give(GLFWwindow* window, const GuiEvent& event);

    std::deque<Press> presses_;
    std::deque<GuiEvent> held_;  // for the GUI, in order, while it takes text
    bool keyGiven_ = false;      // the GUI has had a key change this frame
};
