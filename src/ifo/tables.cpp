#include "ifo/tables.h"

#include "ifo/error.h"
#include "ifo/layout.h"

namespace ifo {

namespace {

const std::string kNotAnInformationFile = "Файл не является информационным файлом DVD: нет метки ";
const std::string kTitleSetNotInTable = "Таблица атрибутов VMG_VTS_ATRT не содержит этого VTS сета";

}  // namespace

std::vector<ProgramChain> programChains(const CheckedBytes& vts) {
    const std::uint64_t table = std::uint64_t{vts.u32(kVtsProgramChainTableSector)} * kSectorSize;
    const std::uint16_t count = vts.u16(programChainCount(table));
    std::vector<ProgramChain> chains;
    chains.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        const bool entry = (vts.u8(chainCategory(table, i)) & kEntryChainFlag) != 0;
        const std::uint64_t chain = table + vts.u32(chainOffsetPointer(table, i));
        // The chain's header, through the subpicture control table, must lie in the file.
        vts.checkInside(chain, kChainSubpictureControlEnd);
        chains.push_back({chain, entry});
    }
    return chains;
}

std::uint64_t attributeRecord(const CheckedBytes& vmg, int n) {
    const std::uint64_t table = std::uint64_t{vmg.u32(kVmgAttributeTableSector)} * kSectorSize;
    if (vmg.u16(attributeTableCount(table)) < n) throw Error(kTitleSetNotInTable, vmg.file());
    const std::uint64_t record = table + vmg.u32(attributeSearchPointer(table, n));
    vmg.checkInside(record, recordMirror(0, kVtsSubpictureTableEnd));
    return record;
}

void checkIdentifier(const CheckedBytes& file, const std::string& identifier) {
    const Bytes& bytes = file.bytes();
    if (bytes.size() < identifier.size() ||
        !std::equal(identifier.begin(), identifier.end(), bytes.begin())) {
        throw Error(kNotAnInformationFile + identifier, file.file());
    }
}

}  // namespace ifo
