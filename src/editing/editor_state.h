#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace editing {

// The items of a language list.
enum LanguageItem { kNotSet = 0, kRussian = 1, kEnglish = 2 };

inline const std::array<std::string, 3> kLanguageItemTexts = {"Не задан", "Русский", "Английский"};

struct LanguageList {
    bool enabled = false;
    int item = kNotSet;
    std::string readCode;    // the stream's code as the scan read it; empty for none (0/0)
    std::string chosenCode;  // a code that no item stands for, chosen at item "Не задан"
    bool operator==(const LanguageList&) const = default;
};

// The code that the write stores for a list, or empty when it keeps the stream's code.
std::string codeToWrite(const LanguageList& list);

// What the main window shows and the actions work on: the eight language lists, the count
// field, the log, the chosen title set and the folder the file names are relative to.
// Plain data with two notifications: `onCountTextChange` (the count field's change event)
// and `onChange` (anything changed, for views that mirror the state).
class EditorState {
  public:
    static constexpr int kLists = 8;

    // k = 1 … 8.
    const LanguageList& list(int k) const { return lists_.at(k - 1); }
    const std::array<LanguageList, kLists>& lists() const { return lists_; }
    void setListEnabled(int k, bool enabled);
    // Selecting an item drops a chosen code.
    void selectItem(int k, int item);
    // Selects the item for "ru" or "en", or else item "Не задан" with `code` (two lower-case
    // ASCII letters) chosen.
    void selectCode(int k, const std::string& code);
    void setReadCode(int k, const std::string& code);

    const std::string& countText() const { return countText_; }
    // Raises onCountTextChange only when the text differs from the one held.
    void setCountText(const std::string& text);

    const std::vector<std::string>& log() const { return log_; }
    void clearLog();
    void appendLog(const std::string& line);

    const std::string& movieIfoFile() const { return movieIfoFile_; }
    void setMovieIfoFile(const std::string& name);

    const std::string& currentFolder() const { return currentFolder_; }
    void setCurrentFolder(const std::string& folder);

    // True once a scan has chosen `movieIfoFile` and read it to the end, until the next scan
    // gets past the folder choice.
    bool scanComplete() const { return scanComplete_; }
    void setScanComplete(bool complete);

    std::function<void()> onCountTextChange;
    std::function<void()> onChange;

  private:
    void changed();

    std::array<LanguageList, kLists> lists_{};
    std::string countText_;
    std::vector<std::string> log_{""};
    std::string movieIfoFile_;
    std::string currentFolder_;
    bool scanComplete_ = false;
};

}  // namespace editing
