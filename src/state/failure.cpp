/*
 * Both overloads throw RunTimeFailure; without a kind it keeps FailureKind::Other and number 0.
 */
#include "state/failure.h"

namespace vorlip {

void Fail(const std::string& reason) { throw RunTimeFailure(reason); }

void Fail(FailureKind kind, const std::string& reason, long long number) {
  throw RunTimeFailure(kind, reason, number);
}

}  // namespace vorlip
