#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editing/disc.h"
#include "txn/storage.h"
#include "txn/undo_store.h"

namespace editing {

// One stream's list: whether it stands for a stream that exists, the language and purpose
// the user chose, and what the scan read.
struct StreamList {
    bool enabled = false;
    std::string code;      // the language the list shows: two letters, empty for "Не задан"
    std::string readCode;  // the stream's code as the scan read it; empty for none (0/0)
    int purpose = 0;       // the code extension to write
    int readPurpose = 0;
    bool available = false;  // some program chain of the title set may play it
    ifo::Bytes attributes;   // the attribute entry as read
    int from = 0;            // the stream's number as scanned (1 …); 0 before any scan
    // The stream of the VOBs the title's chains play for it (audio 0 … 7, subpictures
    // 0 … 31), by the first chain that offers it; none when no chain does.
    std::optional<int> vobStream;
    bool operator==(const StreamList&) const = default;
};

// What the main window shows and the actions work on: the language lists of the audio and
// subtitle streams, the count fields, the log, the chosen title set and the disc the scan
// read. Plain data with two notifications: `onCountTextChange` (the count field's change
// event) and `onChange` (anything changed, for views that mirror the state).
class EditorState {
  public:
    static constexpr int kLists = 8;
    static constexpr int kSubtitleLists = 32;

    // k = 1 … 8.
    const StreamList& list(int k) const { return lists_.at(k - 1); }
    const std::array<StreamList, kLists>& lists() const { return lists_; }
    void setListEnabled(int k, bool enabled);
    // A language for stream k: two lower-case ASCII letters, or empty for "Не задан" (the
    // write keeps the stream's stored code).
    void selectCode(int k, const std::string& code);
    void selectPurpose(int k, int purpose);
    // The stream as the scan read it; the list shows what was read.
    void loadList(int k, const StreamList& read);

    // k = 1 … 32.
    const StreamList& subtitle(int k) const { return subtitles_.at(k - 1); }
    const std::array<StreamList, kSubtitleLists>& subtitles() const { return subtitles_; }
    void selectSubtitleCode(int k, const std::string& code);
    void selectSubtitlePurpose(int k, int purpose);
    void loadSubtitle(int k, const StreamList& read);
    // The real number of subtitle streams, as the user states it.
    const std::string& subtitleCountText() const { return subtitleCountText_; }
    void setSubtitleCountText(const std::string& text);

    const std::string& countText() const { return countText_; }
    // Raises onCountTextChange only when the text differs from the one held.
    void setCountText(const std::string& text);
    // Raises onCountTextChange whether or not the text changed: a new title set's streams
    // are always put through the count rule.
    void loadCountText(const std::string& text);

    const std::vector<std::string>& log() const { return log_; }
    void clearLog();
    void appendLog(const std::string& line);

    // What the user should know about the disc beyond its streams (a title set skipped, …),
    // since the last scan. Each warning is a log line too, so the log shows it where it arose.
    const std::vector<std::string>& warnings() const { return warnings_; }
    void appendWarning(const std::string& line);
    void clearWarnings();

    const std::string& movieIfoFile() const { return movieIfoFile_; }
    void setMovieIfoFile(const std::string& name);

    const std::string& currentFolder() const { return currentFolder_; }
    void setCurrentFolder(const std::string& folder);

    // What the last scan read; null before the first, or while a scan runs.
    const std::shared_ptr<const ScannedDisc>& disc() const { return disc_; }
    void setDisc(std::shared_ptr<const ScannedDisc> disc);
    // The title set the lists describe (0 for none): the movie, or one the user chose.
    int titleSet() const { return titleSet_; }
    void setTitleSet(int number);

    // True once a scan has chosen `movieIfoFile` and read it to the end, until the next scan
    // gets past the folder choice.
    bool scanComplete() const { return scanComplete_; }
    void setScanComplete(bool complete);

    // Resets every list to disabled at "Не задан", with nothing read.
    void resetLists();

    // The order of the streams: the list at position k moves to position `to` (both 1 …),
    // the lists between shifting by one; the write renumbers the streams to match.
    void moveList(int k, int to);
    void moveSubtitle(int k, int to);
    // The stream at position k becomes number 1, the others keeping their order, and the
    // title's unconditional start selection follows it.
    void makeDefaultAudio(int k);
    void makeDefaultSubtitle(int k);
    bool audioDefaultChosen() const { return audioDefault_; }
    bool subtitleDefaultChosen() const { return subtitleDefault_; }
    // The title starts with no subtitle shown: the write turns off the display flag of the
    // title's unconditional start selection, keeping its stream. In place of a default
    // subtitle, and the other way round.
    void hideSubtitleAtStart(bool hidden);
    bool subtitleHiddenChosen() const { return subtitleHidden_; }
    // The disc now holds the streams in the lists' order: each list's `from` becomes its
    // position.
    void orderWritten();

    // The last scan found an interrupted write and rolled it back.
    bool interruptedWriteUndone() const { return interruptedWriteUndone_; }
    void setInterruptedWriteUndone(bool undone) { interruptedWriteUndone_ = undone; }

    // Where the scan, the write and the undo find the disc's files and the undo records: the
    // real file system and the user's state folder, unless a test gives its own.
    txn::Storage& storage() const { return *storage_; }
    const std::string& undoRoot() const { return undoRoot_; }
    void useStorage(txn::Storage& storage, std::string undoRoot);

    std::function<void()> onCountTextChange;
    std::function<void()> onChange;

  private:
    void changed();
    // Sets `field` and raises onChange, when `value` differs from what it holds.
    template <typename Value>
    void update(Value& field, const Value& value) {
        if (field == value) return;
        field = value;
        changed();
    }

    std::array<StreamList, kLists> lists_{};
    std::array<StreamList, kSubtitleLists> subtitles_{};
    std::string countText_;
    std::string subtitleCountText_;
    std::vector<std::string> log_{""};
    std::vector<std::string> warnings_;
    std::string movieIfoFile_;
    std::string currentFolder_;
    std::shared_ptr<const ScannedDisc> disc_;
    int titleSet_ = 0;
    bool scanComplete_ = false;
    bool audioDefault_ = false;
    bool subtitleDefault_ = false;
    bool subtitleHidden_ = false;
    bool interruptedWriteUndone_ = false;
    txn::Storage* storage_ = &txn::posixStorage();
    std::string undoRoot_ = txn::UndoStore::defaultRoot();
};

// Whether the lists stand in another order than the disc's, or a default was chosen.
bool audioReordered(const EditorState& state);
bool subtitlesReordered(const EditorState& state);

// Two lower-case ASCII letters.
bool isLanguageCodeShape(const std::string& code);

}  // namespace editing
