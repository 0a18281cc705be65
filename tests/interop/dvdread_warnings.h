#pragma once

#include <dvdread/dvd_reader.h>

#include <string>
#include <vector>

// libdvdread's complaints about what it reads, for the readers to print as "warning: …" lines.
// Notices about the missing css library and device names are left out: they say nothing
// about a disc's structure.
dvd_logger_cb warningCollector();
const std::vector<std::string>& collectedWarnings();
