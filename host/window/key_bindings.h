#pragma once
// The window's keys as one table: which key, with which modifiers held,
// does what, and the words the help says it with. The key handling
// (key_queue.h, WindowSurface) and the help (window_help.h: --help and the
// panel) read it, and a test holds docs/host.md's list of keys to it; a key
// is added with a row of the table.

#include <string>
#include <vector>

#include "host/controls/user_action.h"

// What a key does: hands the host an action (the clock's), or does one of
// the window's own things.
enum class WindowCommand { HandToHost, ToggleLoop, HomeView, FitView, Close };

struct KeyAction {
    WindowCommand command = WindowCommand::HandToHost;
    UserAction::Kind handed = UserAction::Kind::Play;  // HandToHost: the action handed, one of its kind alone
};

struct KeyBinding {
    // How the key behaves beyond its action, as flags.
    enum Flags { kOnce = 0, kRepeats = 1, kWhileTyping = 2 };

    int key = 0;        // GLFW_KEY_…
    int modifiers = 0;  // GLFW_MOD_… that must be held with it (others may be too)
    KeyAction action;
    const char* help = "";  // what it does, after the key's name: "plays or pauses"
    // kRepeats: held, it acts again at each of the keyboard's repeats
    // (else once a press); kWhileTyping: it acts while a widget takes the
    // keyboard (else the key is the widget's text).
    int flags = kOnce;

    bool repeats() const { return (flags & kRepeats) != 0; }
    bool whileTyping() const { return (flags & kWhileTyping) != 0; }
    // Whether it moves the animation clock: the key queue takes one such key a frame.
    bool movesTheClock() const { return action.command == WindowCommand::HandToHost && ::movesTheClock(action.handed); }
};

// Every binding, in the order the help lists them.
const std::vector<KeyBinding>& keyBindings();

// The binding of `key` pressed with `modifiers` held, or null.
const KeyBinding* findKeyBinding(int key, int modifiers);

// The key as the help names it: "Space", "R", "Ctrl+Q".
std::string keyName(const KeyBinding& binding);
