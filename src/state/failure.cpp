#include "state/failure.h"

namespace vorlip {

void Fail(const std::string& reason) { throw RunTimeFailure(reason); }

}  // namespace vorlip
