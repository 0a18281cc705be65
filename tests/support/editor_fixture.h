#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/disc_builder.h"
#include "editing/editor.h"
#include "support/temp_folder.h"

namespace fixtures {

// An editor wired as the main window wires it, with the count rule's messages collected.
class EditorTest : public ::testing::Test {
  protected:
    EditorTest() : editor([this](const std::string& m) { messages.push_back(m); }) {}

    editing::EditorState& state() { return editor.state(); }

    void scan(const std::string& path) {
        editor.scan([&] { return std::optional<std::string>(path); });
    }
    void scanDisc(const Disc& disc) {
        writeDisc(disc, folder.path());
        scan(folder.path());
    }
    void cancelScan() {
        editor.scan([] { return std::optional<std::string>(); });
    }

    // "1" for an enabled list, "0" for a disabled one, lists 1 … 8.
    std::string enabledLists() const {
        std::string flags;
        for (const auto& list : editor.state().lists()) flags += list.enabled ? '1' : '0';
        return flags;
    }
    // The language each list shows, "" for "Не задан".
    std::vector<std::string> codes() const {
        std::vector<std::string> selected;
        for (const auto& list : editor.state().lists()) selected.push_back(list.code);
        return selected;
    }

    TempFolder folder;
    std::vector<std::string> messages;
    editing::Editor editor;
};

}  // namespace fixtures
