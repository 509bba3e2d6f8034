/*
 * Holds the key table and the two ways of reading it: lookup of a pressed key, and naming a key
 * for the help. Both work from the same rows, so what the help says and what a key does stay
 * together.
 */
#include "host/window/key_bindings.h"

#include <GLFW/glfw3.h>

namespace {

constexpr KeyAction hand(UserAction::Kind kind) { return {WindowCommand::HandToHost, kind}; }
// Play is a filler here: movesTheClock tests the command first and does not look at the handed
// kind for the window's own commands.
constexpr KeyAction own(WindowCommand command) { return {command, UserAction::Kind::Play}; }

// A row with the same help as the row before it is listed with it: "Esc or Ctrl+Q quits".
const std::vector<KeyBinding> kBindings = {
    {GLFW_KEY_SPACE, 0, hand(UserAction::Kind::TogglePlaying), "plays or pauses"},
    {GLFW_KEY_R, 0, hand(UserAction::Kind::Rewind), "rewinds"},
    {GLFW_KEY_S, 0, hand(UserAction::Kind::Step), "steps once", KeyBinding::kRepeats},
    {GLFW_KEY_L, 0, own(WindowCommand::ToggleLoop), "loops"},
    {GLFW_KEY_HOME, 0, own(WindowCommand::HomeView), "resets the view"},
    {GLFW_KEY_F, 0, own(WindowCommand::FitView), "fits the view"},
    {GLFW_KEY_ESCAPE, 0, own(WindowCommand::Close), "quits"},
    // Esc, while typing into a slider, leaves the slider instead.
    {GLFW_KEY_Q, GLFW_MOD_CONTROL, own(WindowCommand::Close), "quits", KeyBinding::kWhileTyping},
};

struct NamedKey {
    int key;
    const char* name;
};
constexpr NamedKey kNamedKeys[] = {{GLFW_KEY_SPACE, "Space"}, {GLFW_KEY_HOME, "Home"}, {GLFW_KEY_ESCAPE, "Esc"}};

std::string plainKeyName(int key)
{
    // GLFW numbers the letter keys consecutively, so the offset from A gives the letter.
    if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) {
        return std::string(1, static_cast<char>('A' + (key - GLFW_KEY_A)));
    }
    for (const NamedKey& named : kNamedKeys) {
        if (named.key == key) {
            return named.name;
        }
    }
    // A key outside the letters and kNamedKeys shows as its number, so a new row for such a key
    // needs an entry there to read well.
    return "key " + std::to_string(key);
}

}  // namespace

const std::vector<KeyBinding>& keyBindings() { return kBindings; }

// The first matching row wins and extra modifiers are ignored, so Ctrl+R still finds the plain R
// row. If a key gets rows both with and without a modifier, the one with it must come first.
const KeyBinding* findKeyBinding(int key, int modifiers)
{
    for (const KeyBinding& binding : kBindings) {
        if (binding.key == key && (modifiers & binding.modifiers) == binding.modifiers) {
            return &binding;
        }
    }
    return nullptr;
}

std::string keyName(const KeyBinding& binding)
{
    const std::string held = (binding.modifiers & GLFW_MOD_CONTROL) != 0 ? "Ctrl+" : "";
    // Control is the one modifier spelled out; a row that requires another needs its prefix added
    // here.
    return held + plainKeyName(binding.key);
}
