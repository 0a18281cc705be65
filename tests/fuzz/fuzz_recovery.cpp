// Recovery and undo on a small disc in a scratch folder, with a journal and an undo record
// that the input edits from genuine ones (their checksums made good again, unless the input
// says not to). Whatever the two say, checked afterwards:
//   - no file changes but the disc's own files, and no file is removed but the journal and
//     the undo store's records; no file appears;
//   - a byte of a disc file changes only inside a range the journal or the record names for
//     that very file, and only to the byte they say it held before.
//
// Input: a flags byte, then edits of four bytes each. Bit 2 of an edit's first byte picks the
// record, else the journal. With bit 3, the edit reshapes a member (second byte: which one;
// third: bits 0-1 its name, container, offset or length, bit 2 the record's file no longer
// hashed; fourth: the new name, or what is added). Else it edits the encoded bytes: bits 0-1
// set, insert, erase or cut, at the position (16 bits, little-endian, modulo the length),
// with the value in the fourth byte.
//   flags bit 0: the disc holds the write's after-bytes (else its before-bytes)
//   flags bit 1: only the first change's after-bytes are there, the write was cut
//   flags bit 2, 3: the journal's, the record's checksum is left as the edits leave it
//   flags bit 4: no journal; bit 5: no record; bit 6: an undo follows the scan

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "editing/editor.h"
#include "fuzz_disc.h"
#include "ifo/io_error.h"
#include "ifo/layout.h"
#include "support/disc_builder.h"
#include "txn/journal.h"
#include "txn/record_codec.h"
#include "txn/storage.h"
#include "txn/transaction.h"
#include "txn/undo_store.h"

namespace {

namespace fs = std::filesystem;
using Bytes = fixtures::Bytes;
using Tree = std::map<std::string, Bytes>;  // by path relative to the scratch folder

const char* const kDiscFiles[] = {"VTS_01_0.IFO", "VTS_01_0.BUP", "VIDEO_TS.IFO", "VIDEO_TS.BUP"};
const std::string kStore = "state/undo";
// A file of the user's in each folder, which nothing may touch.
const std::string kNotes = "notes.txt";

Tree readTree(const std::string& root) {
    Tree tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        tree[fs::relative(entry.path(), root).string()] = fixtures::readFile(entry.path().string());
    }
    return tree;
}

// The genuine write: a few bytes of each of the four files, and what the disc held before.
struct Genuine {
    std::string root;
    std::string disc;
    Tree before;  // the disc's files
    Tree after;
    txn::Journal journal;
    txn::UndoRecord record;
    std::string recordName;
    // What a member may be renamed to: files outside the disc, and the disc's other files.
    std::vector<std::string> names;
};

// An undo record as the store lays it out; checked against the store's own once.
Bytes encodeRecord(const txn::UndoRecord& record) {
    txn::RecordWriter out("TROVIK-UNDO-5\n");
    out.text(record.disc);
    txn::putId(out, record.id);
    out.u32(static_cast<std::uint32_t>(record.files.size()));
    for (const txn::UndoRecord::File& file : record.files) {
        txn::putMember(out, file.member);
        out.u8(file.hashed ? 1 : 0);
        out.u64(file.afterHash);
        out.u64(file.beforeHash);
    }
    txn::putChanges(out, record.changes);
    txn::putResizes(out, record.resizes);
    return out.finish();
}

Genuine makeGenuine() {
    Genuine g;
    g.root = (fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
             ("trovik-fuzz-recovery-" + std::to_string(::getpid()));
    fs::remove_all(g.root);
    fs::create_directories(g.root + "/disc");
    g.disc = g.root + "/disc";
    fixtures::TitleSet ts;
    ts.hours = 0x01;
    ts.streams = {{"de"}, {"en"}, {""}};
    fixtures::Disc disc;
    disc.titleSets = {ts};
    disc.upperCase = true;
    fixtures::writeDisc(disc, g.disc);

    txn::Journal journal;
    journal.id = txn::WriteId::random();
    txn::UndoRecord record;
    record.disc = txn::UndoStore::canonicalDisc(g.disc);
    record.id = journal.id;
    for (std::uint32_t m = 0; m < std::size(kDiscFiles); ++m) {
        const std::string name = kDiscFiles[m];
        Bytes bytes = fixtures::readFile(g.disc + "/" + name);
        g.before[name] = bytes;
        journal.members.push_back({name, name, 0, bytes.size()});
        const std::uint64_t at = m < 2 ? ifo::kVtsAudioCount + 1 : 0x40 + m;
        const txn::Change change{m, at, {bytes[at]}, {static_cast<std::uint8_t>(bytes[at] ^ 3)}};
        journal.changes.push_back(change);
        const std::uint64_t beforeHash = txn::fnv1a(bytes.data(), bytes.size());
        bytes[at] = change.after[0];
        g.after[name] = bytes;
        record.files.push_back(
            {journal.members.back(), true, txn::fnv1a(bytes.data(), bytes.size()), beforeHash});
    }
    record.changes = journal.changes;
    g.journal = journal;
    g.record = record;

    txn::UndoStore store(txn::posixStorage(), g.root + "/state");
    g.recordName = store.nextName(record.disc, record.id);
    store.save(g.recordName, record);
    if (fixtures::readFile(g.root + "/" + kStore + "/" + g.recordName) != encodeRecord(record))
        std::abort();  // the store lays records out otherwise now: follow it here
    g.names = {"../outside/" + kNotes,
               g.root + "/outside/" + kNotes,
               kNotes,
               "../" + kStore + "/" + kNotes,
               "VIDEO_TS.BUP",
               "VTS_01_0.IFO",
               "video_ts.ifo",
               ""};
    return g;
}

// A member renamed, moved or stretched; a record's file no longer hashed.
void reshape(std::vector<txn::Member*> members, const std::uint8_t* op,
             const std::vector<std::string>& names) {
    txn::Member& member = *members[op[1] % members.size()];
    switch (op[2] & 3) {
        case 0:
            member.name = names[op[3] % names.size()];
            break;
        case 1:
            member.container = names[op[3] % names.size()];
            break;
        case 2:
            member.offset += static_cast<std::int8_t>(op[3]);
            break;
        default:
            member.length += static_cast<std::int8_t>(op[3]);
    }
}

void edit(Bytes& bytes, const std::uint8_t* op) {
    const std::size_t at = (op[1] | op[2] << 8) % (bytes.size() + 1);
    switch (op[0] & 3) {
        case 0:
            if (at < bytes.size()) bytes[at] = op[3];
            break;
        case 1:
            bytes.insert(bytes.begin() + static_cast<long>(at), op[3]);
            break;
        case 2:
            if (at < bytes.size()) bytes.erase(bytes.begin() + static_cast<long>(at));
            break;
        default:
            bytes.resize(at);
    }
}

// The checksum recomputed over what the edits left before it.
void sealed(Bytes& bytes) {
    if (bytes.size() < 8) return;
    bytes.resize(bytes.size() - 8);
    const std::uint64_t sum = txn::fnv1a(bytes.data(), bytes.size());
    for (int i = 7; i >= 0; --i) bytes.push_back(static_cast<std::uint8_t>(sum >> (8 * i)));
}

// What a journal or a record lets change: the disc file, a position in it, the byte it gets.
using Allowed = std::set<std::tuple<std::string, std::uint64_t, std::uint8_t>>;

void allow(Allowed& allowed, const std::vector<txn::Member>& members,
           const std::vector<txn::Change>& changes) {
    for (const txn::Change& change : changes) {
        const txn::Member& member = members.at(change.member);
        for (std::size_t i = 0; i < change.before.size(); ++i) {
            allowed.emplace(member.container, member.offset + change.position + i,
                            change.before[i]);
        }
    }
}

// The record's members and changes, read as the record's format lays them out.
void allowRecord(Allowed& allowed, const Bytes& bytes) {
    txn::RecordReader in(bytes, "TROVIK-UNDO-5\n");
    if (!in.complete()) return;
    in.text();
    for (int i = 0; i < 16; ++i) in.u8();
    std::vector<txn::Member> members;
    const std::uint32_t files = in.u32();
    for (std::uint32_t i = 0; i < files && in.complete(); ++i) {
        members.push_back(txn::takeMember(in));
        in.u8();
        in.u64();
        in.u64();
    }
    std::vector<txn::Change> changes;
    if (txn::takeChanges(in, members, changes)) allow(allowed, members, changes);
}

// Removes the scratch folder when the fuzzer exits.
struct Scratch {
    std::string root;
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

bool isDiscFile(const std::string& path) {
    for (const char* name : kDiscFiles) {
        if (path == std::string("disc/") + name) return true;
    }
    return false;
}

bool mayBeRemoved(const std::string& path) {
    if (path == "disc/" + txn::kJournalName) return true;
    const std::string name = fs::path(path).filename();
    return fs::path(path).parent_path() == kStore &&
           (name.ends_with(".undo") || name.ends_with(".undo.new"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Genuine genuine = makeGenuine();
    static const Scratch scratch{genuine.root};
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    txn::Journal journalParts = genuine.journal;
    txn::UndoRecord recordParts = genuine.record;
    for (std::size_t at = 1; at + 4 <= size; at += 4) {
        const std::uint8_t* op = data + at;
        if (!(op[0] & 8)) continue;
        std::vector<txn::Member*> members;
        if (op[0] & 4) {
            for (txn::UndoRecord::File& file : recordParts.files) {
                members.push_back(&file.member);
                file.hashed = file.hashed && !(op[2] & 4);
            }
        } else {
            for (txn::Member& member : journalParts.members) members.push_back(&member);
        }
        reshape(members, op, genuine.names);
    }
    Bytes journal = txn::encodeJournal(journalParts), record = encodeRecord(recordParts);
    for (std::size_t at = 1; at + 4 <= size; at += 4) {
        if (!(data[at] & 8)) edit(data[at] & 4 ? record : journal, data + at);
    }
    if (!(flags & 4)) sealed(journal);
    if (!(flags & 8)) sealed(record);

    // The scratch folder as the cut left it.
    const std::string& root = genuine.root;
    fs::remove_all(root + "/disc");
    fs::remove_all(root + "/state");
    fs::remove_all(root + "/outside");
    for (const std::string& folder :
         {std::string("/disc"), "/" + kStore, std::string("/outside")}) {
        fs::create_directories(root + folder);
        // What the title set's file holds after the write: a member moved here would match.
        fixtures::writeFile(root + folder + "/" + kNotes, genuine.after.at(kDiscFiles[0]));
    }
    bool first = true;
    for (const auto& [name, bytes] : genuine.before) {
        const bool after = (flags & 1) || ((flags & 2) && first);
        fixtures::writeFile(root + "/disc/" + name, after ? genuine.after.at(name) : bytes);
        first = false;
    }
    if (!(flags & 16)) fixtures::writeFile(root + "/disc/" + txn::kJournalName, journal);
    if (!(flags & 32)) fixtures::writeFile(root + "/" + kStore + "/" + genuine.recordName, record);
    const Tree before = readTree(root);

    editing::Editor editor([](const std::string&) {});
    editor.state().useStorage(txn::posixStorage(), root + "/state");
    fuzzing::scan(editor, root + "/disc");
    if ((flags & 64) && editor.state().disc()) {
        try {
            editor.undo();
        } catch (const ifo::Error&) {
        }
    }

    Allowed allowed;
    if (!(flags & 16)) {
        if (const std::optional<txn::Journal> decoded = txn::decodeJournal(journal))
            allow(allowed, decoded->members, decoded->changes);
    }
    if (!(flags & 32)) allowRecord(allowed, record);

    const Tree after = readTree(root);
    for (const auto& [path, bytes] : after) {
        if (!before.count(path)) std::abort();  // a file appeared
    }
    for (const auto& [path, bytes] : before) {
        const auto now = after.find(path);
        if (now == after.end()) {
            if (!mayBeRemoved(path)) std::abort();
            continue;
        }
        if (now->second == bytes) continue;
        if (!isDiscFile(path) || now->second.size() != bytes.size()) std::abort();
        const std::string name = fs::path(path).filename();
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] != now->second[i] && !allowed.count({name, i, now->second[i]}))
                std::abort();  // a byte neither the journal nor the record names
        }
    }
    return 0;
}
