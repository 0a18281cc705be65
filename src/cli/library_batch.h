#pragma once

#include <memory>
#include <string>
#include <vector>

#include "txn/storage.h"

namespace cli {

inline const std::string kNoSuchBatch = "Пакета записи с таким номером нет: ";

// One write of a batch: the disc as scanned (its folder or image), the title set, and the
// name of the undo record the write left.
struct BatchEntry {
    std::string disc;
    int titleSet = 0;
    std::string record;
};

// A new batch's id: the time it started and a random part, "20261217-153012-9f3a2c1b".
std::string newBatchId();
// Digits, lower-case letters and '-', as newBatchId makes them: never a path.
bool isBatchId(const std::string& id);

// The list of a batch's writes, in the user's state folder beside the undo records, so that
// the batch can be undone: made when the batch starts, a line added and flushed after each
// write.
class BatchManifest {
  public:
    explicit BatchManifest(const std::string& id);
    BatchManifest(const BatchManifest&) = delete;
    BatchManifest& operator=(const BatchManifest&) = delete;
    ~BatchManifest();

    // Notes the newest undo record of `disc` as the batch's write of title set `titleSet`;
    // called right after that write, before any other write of the run.
    void recordWrite(const std::string& disc, int titleSet);

  private:
    std::unique_ptr<txn::Folder> folder_;
    std::unique_ptr<txn::StoredFile> file_;
};

// The writes of batch `id`, in the order they were made. Throws ifo::Error (kNoSuchBatch)
// when there is no such batch.
std::vector<BatchEntry> readBatch(const std::string& id);

}  // namespace cli
