#pragma once
// The one kind of run-time failure: an index outside a table, a 16- or 32-bit
// overflow, a read outside an image buffer, a failed file operation.  It ends
// the running command where that command says (see commands.h).
#include <stdexcept>
#include <string>

namespace vorlip {

class RunTimeFailure : public std::runtime_error {
 public:
  explicit RunTimeFailure(const std::string& reason) : std::runtime_error(reason) {}
};

[[noreturn]] void Fail(const std::string& reason);

}  // namespace vorlip
