/*
 * Creates, names and reads batch manifests: a file named by the batch id with ".batch", in a
 * batches folder under the undo store's default root. Each line is a JSON object naming a disc, a
 * title set and the disc's newest undo record at the time. recordWrite appends and flushes one
 * line per write, and readBatch reads them back in order, skipping lines that are not JSON
 * objects.
 */
#include "cli/library_batch.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <random>

#include "ifo/io_error.h"
#include "txn/undo_store.h"

namespace cli {

namespace {

using nlohmann::json;

const std::string kSuffix = ".batch";

std::string batchFolder() { return txn::UndoStore::defaultRoot() + "/batches"; }

}  // namespace

// The UTC start time to the second, then eight lower-case hex digits from random_device; every
// character passes isBatchId, and ids sort by start time.
std::string newBatchId() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char time[32];
    std::strftime(time, sizeof time, "%Y%m%d-%H%M%S", &utc);
    char random[16];
    std::snprintf(random, sizeof random, "%08x", static_cast<unsigned>(std::random_device{}()));
    return std::string(time) + "-" + random;
}

bool isBatchId(const std::string& id) {
    // With no '/' or '.', the id plus kSuffix stays one plain name inside the batches folder.
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-';
    });
}

BatchManifest::BatchManifest(const std::string& id)
    : folder_(txn::posixStorage().folder(batchFolder(), true)),
      file_(folder_->create(id + kSuffix)) {
    folder_->flush();
}

BatchManifest::~BatchManifest() {
    try {
        file_->close();
    } catch (const std::exception&) {
        // Every line was flushed when it was added.
    }
}

// Run under the caller's write lock right after the write, so store.last finds that write's
// record; the record is empty when the store has none for the disc.
void BatchManifest::recordWrite(const std::string& disc, int titleSet) {
    txn::UndoStore store;
    const auto last = store.last(txn::UndoStore::canonicalDisc(disc));
    const std::string line =
        json({{"disc", disc}, {"titleSet", titleSet}, {"record", last ? last->first : ""}}).dump() +
        "\n";
    // Flushed at once, so each line is on disk before the next write starts.
    file_->append(ifo::Bytes(line.begin(), line.end()));
    file_->flush();
}

std::vector<BatchEntry> readBatch(const std::string& id) {
    ifo::Bytes bytes;
    try {
        bytes = txn::readWhole(*txn::posixStorage().folder(batchFolder()), id + kSuffix);
    } catch (const ifo::IoError& e) {
        // Only a missing file becomes kNoSuchBatch; every other I/O error passes through
        // unchanged.
        if (e.code() != std::errc::no_such_file_or_directory) throw;
        throw ifo::Error(kNoSuchBatch + id);
    }
    std::vector<BatchEntry> entries;
    std::size_t start = 0;
    const std::string text(bytes.begin(), bytes.end());
    // A line cut off by a crash is the one write whose record the batch lost.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        // Parsing without exceptions yields a discarded value for bad text, which is not an object
        // and is skipped; missing keys take the defaults given to value.
        const json line = json::parse(text.substr(start, end - start), nullptr, false);
        if (!line.is_object()) continue;
        entries.push_back(
            {line.value("disc", ""), line.value("titleSet", 0), line.value("record", "")});
    }
    return entries;
}

}  // namespace cli
