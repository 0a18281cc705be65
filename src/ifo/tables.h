#pragma once

#include <cstdint>
#include <vector>

#include "ifo/checked_bytes.h"

namespace ifo {

// The tables of an information file, found by following the format's pointers; every
// pointer is checked against the file before it is used.

struct ProgramChain {
    std::uint64_t position;  // from the start of the file
    bool entry;              // a title's entry chain
};

// Every chain of the title set's program chain table, in the table's order.
std::vector<ProgramChain> programChains(const CheckedBytes& vts);

// Where title set n's attribute record begins in video_ts.ifo. Refused when the table does
// not cover title set n.
std::uint64_t attributeRecord(const CheckedBytes& vmg, int n);

// Throws unless the file begins with `identifier`.
void checkIdentifier(const CheckedBytes& file, const std::string& identifier);

}  // namespace ifo
