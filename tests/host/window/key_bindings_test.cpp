// The window's key table and what reads it: which key (with which
// modifiers held) finds which binding, the help that --help and the panel
// show made from it, and docs/host.md's list of keys held to it.

#include "host/window/key_bindings.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/app/command_line.h"
#include "host/window/window_help.h"

namespace {

// Any run of spaces and line ends as one space: the help as read, however wrapped.
std::string collapsed(const std::string& text)
{
    std::istringstream words(text);
    std::string out;
    for (std::string word; words >> word;) {
        out += (out.empty() ? "" : " ") + word;
    }
    return out;
}

TEST(KeyBindings, AKeyFindsItsBindingWithTheModifiersItNeedsHeld)
{
    struct Case {
        int key;
        int modifiers;
        const char* name;  // the binding found, by its key's name; null: none
    };
    for (const Case& c : {
             Case{GLFW_KEY_SPACE, 0, "Space"},
             Case{GLFW_KEY_S, 0, "S"},
             Case{GLFW_KEY_S, GLFW_MOD_SHIFT, "S"},  // a modifier no row asks for is no matter
             Case{GLFW_KEY_R, GLFW_MOD_CONTROL, "R"},
             Case{GLFW_KEY_ESCAPE, 0, "Esc"},
             Case{GLFW_KEY_HOME, 0, "Home"},
             Case{GLFW_KEY_Q, 0, nullptr},  // Q alone does nothing
             Case{GLFW_KEY_Q, GLFW_MOD_CONTROL, "Ctrl+Q"},
             Case{GLFW_KEY_Q, GLFW_MOD_CONTROL | GLFW_MOD_SHIFT, "Ctrl+Q"},
             Case{GLFW_KEY_X, 0, nullptr},
         }) {
        const KeyBinding* found = findKeyBinding(c.key, c.modifiers);
        if (c.name == nullptr) {
            EXPECT_EQ(found, nullptr) << "key " << c.key << " mods " << c.modifiers << ": " << keyName(*found);
        } else {
            ASSERT_NE(found, nullptr) << c.name;
            EXPECT_EQ(keyName(*found), c.name);
        }
    }
}

TEST(KeyBindings, WhatTheKeysDoAndHowTheyCount)
{
    const KeyBinding& step = *findKeyBinding(GLFW_KEY_S, 0);
    EXPECT_TRUE(step.repeats()) << "a held S steps again";
    EXPECT_TRUE(step.movesTheClock()) << "one step a frame";
    EXPECT_EQ(step.action.handed, UserAction::Kind::Step);
    const KeyBinding& play = *findKeyBinding(GLFW_KEY_SPACE, 0);
    EXPECT_FALSE(play.repeats()) << "a held Space toggles once";
    EXPECT_EQ(play.action.handed, UserAction::Kind::TogglePlaying);
    EXPECT_TRUE(findKeyBinding(GLFW_KEY_R, 0)->movesTheClock());
    for (int key : {GLFW_KEY_L, GLFW_KEY_HOME, GLFW_KEY_F, GLFW_KEY_ESCAPE}) {
        EXPECT_FALSE(findKeyBinding(key, 0)->movesTheClock()) << keyName(*findKeyBinding(key, 0));
    }
    EXPECT_TRUE(findKeyBinding(GLFW_KEY_Q, GLFW_MOD_CONTROL)->whileTyping()) << "Ctrl+Q quits from a slider's text";
    EXPECT_FALSE(findKeyBinding(GLFW_KEY_ESCAPE, 0)->whileTyping()) << "Esc leaves the slider's text";
    EXPECT_EQ(findKeyBinding(GLFW_KEY_ESCAPE, 0)->action.command, WindowCommand::Close);
}

// A row another row hides (the same key, needing no more modifiers) could
// never act; every key's name reads back to its own row.
TEST(KeyBindings, EveryRowIsReachable)
{
    std::set<std::string> names;
    for (const KeyBinding& binding : keyBindings()) {
        EXPECT_EQ(findKeyBinding(binding.key, binding.modifiers), &binding) << keyName(binding);
        EXPECT_TRUE(names.insert(keyName(binding)).second) << keyName(binding) << " is named twice";
        EXPECT_NE(std::string(binding.help), "") << keyName(binding);
    }
}

TEST(KeyBindings, TheHelpListsEveryKeyWithItsHelpAndHelpShowsIt)
{
    const std::string help = windowInputHelp();
    EXPECT_EQ(help.rfind("Keys: Space plays or pauses, R rewinds, ", 0), 0u) << help;
    EXPECT_NE(help.find(", Esc or Ctrl+Q quits. Mouse: "), std::string::npos) << "one help, its keys joined: " << help;
    for (const KeyBinding& binding : keyBindings()) {
        EXPECT_NE(help.find(keyName(binding) + " "), std::string::npos) << keyName(binding);
        EXPECT_NE(help.find(binding.help), std::string::npos) << binding.help;
    }
    // Wrapped, the same words, each line within the width.
    const std::string wrapped = windowInputHelp(30);
    EXPECT_EQ(collapsed(wrapped), help);
    std::istringstream lines(wrapped);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        EXPECT_LE(line.size(), 30u) << line;
    }
    EXPECT_GT(count, 3);
    EXPECT_NE(collapsed(usageText()).find(help), std::string::npos) << "--help shows the table's keys:\n"
                                                                    << usageText();
}

// docs/host.md's table of keys: "| `Space` | plays or pauses |", a row
// for each binding, in the table's order.
std::vector<std::pair<std::string, std::string>> documentedKeys()
{
    std::ifstream doc(HOST_DOC);
    std::vector<std::pair<std::string, std::string>> keys;
    bool inTable = false;
    for (std::string line; std::getline(doc, line);) {
        if (line == "| Key | What it does |") {
            inTable = true;
            continue;
        }
        if (!inTable || line.rfind("|---", 0) == 0) {
            continue;
        }
        if (line.rfind("| `", 0) != 0) {
            break;
        }
        const std::size_t keyEnd = line.find("` | ");
        const std::size_t helpEnd = line.rfind(" |");
        if (keyEnd == std::string::npos || helpEnd <= keyEnd + 4) {
            ADD_FAILURE() << "not a key's row: " << line;
            break;
        }
        keys.emplace_back(line.substr(3, keyEnd - 3), line.substr(keyEnd + 4, helpEnd - keyEnd - 4));
    }
    return keys;
}

TEST(KeyBindings, TheDocsListTheTablesKeys)
{
    std::vector<std::pair<std::string, std::string>> expected;
    for (const KeyBinding& binding : keyBindings()) {
        expected.emplace_back(keyName(binding), binding.help);
    }
    EXPECT_EQ(documentedKeys(), expected) << "docs/host.md's keys against host/window/key_bindings.cpp";
}

}  // namespace
