/*
 * Turns a scanned DiscSource into what the transaction layer works on. placeOf names the folder
 * and the lock file (the image itself, or the folder's VMG information file as the folder spells
 * it) and supplies a locate function built on memberOf. openWritable opens the session and turns a
 * read-only failure into a refusal advising a copy. memberOf refuses any name the folder holds
 * under more than one spelling.
 */
#include "editing/disc_place.h"

#include <algorithm>

#include "editing/refusal_codes.h"
#include "ifo/io_error.h"
#include "ifo/layout.h"
#include "txn/refusal.h"

namespace editing {

txn::DiscPlace placeOf(const ifo::DiscSource& source) {
    txn::DiscPlace place;
    place.image = source.isImage();
    place.folder = place.image ? ifo::parentFolder(source.path()) : source.path();
    place.lockFile = place.image ? ifo::entryName(source.path()) : source.find(ifo::kVmgIfo).name;
    // Only the disc's own files, spelled as the disc spells them, where the disc (or the
    // image's own file systems) lays them out now.
    if (!source.isImage()) place.longestFile = ifo::kLongestDiscFile;
    // The source is captured by value, so locate stays usable after the caller's source is gone.
    place.locate = [source](const std::string& name) -> std::optional<txn::Member> {
        if (!ifo::isDiscFileName(name)) return std::nullopt;
        try {
            const txn::Member member = memberOf(source, name);
            // A name found only under another spelling is not located; the exact spelling must
            // match.
            if (member.name != name) return std::nullopt;
            return member;
        } catch (const ifo::Error&) {
            // Any ifo::Error raised by memberOf makes the name unlocatable here instead of failing
            // the caller.
            return std::nullopt;
        }
    };
    return place;
}

txn::Session openWritable(txn::Storage& storage, const txn::DiscPlace& place,
                          txn::UndoStore* store) {
    try {
        return txn::Session::open(storage, place, store);
    } catch (const ifo::IoError& e) {
        // Only read-only failures become a refusal, and the message depends on whether the place
        // is an image; every other IoError propagates.
        if (!ifo::isReadOnly(e)) throw;
        throw txn::WriteRefused(txn::code::kReadOnly,
                                place.image ? kCopyReadOnlyImage : kCopyReadOnlyDisc, e.file());
    }
}

txn::Member memberOf(const ifo::DiscSource& source, const std::string& name) {
    std::vector<const ifo::DiscSource::Entry*> spellings = source.spellings(name);
    if (spellings.size() > 1) {
        // Sorting fixes which two names the message shows, whatever order the source returns them
        // in; only the first two are named.
        std::sort(spellings.begin(), spellings.end(),
                  [](const auto* a, const auto* b) { return a->name < b->name; });
        throw txn::WriteRefused(
            code::kTwoSpellings,
            kRefuseTwoSpellings + spellings[0]->name + " и " + spellings[1]->name,
            source.displayPath(spellings[0]->name));
    }
    const ifo::DiscSource::Entry& entry = source.find(name);
    // In an image the member is the image file itself, with the entry's offset and length as its
    // extent.
    if (source.isImage())
        return {entry.name, ifo::entryName(source.path()), entry.offset, *entry.length};
    // A folder entry listed with a size (a regular file) uses that size. Otherwise the size comes
    // from the file's identity, and a file with no identity is reported as not found.
    if (entry.length) return {entry.name, entry.name, 0, *entry.length};
    const std::optional<ifo::FileIdentity> identity = source.identity(entry.name);
    if (!identity) throw ifo::IoError(ifo::RuntimeError::kFileNotFound, source.displayPath(name));
    return {entry.name, entry.name, 0, identity->size};
}

}  // namespace editing
