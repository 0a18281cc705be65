#pragma once

#include <stdexcept>

namespace cli {

// A command line that asks for something impossible: exit status 2, with the usage.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace cli
