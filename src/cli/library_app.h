#pragma once

#include <ostream>

namespace cli {

// A dry run that found something to do.
constexpr int kExitWouldChange = 3;

// True when the command line asks for the library mode (--library).
bool isLibraryCommand(int argc, const char* const* argv);

// trovik-cli --library ROOT: finds every disc under ROOT, applies the rules to each and, with
// --apply, writes them as one batch; or undoes a batch. Returns the exit status.
int runLibrary(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace cli
