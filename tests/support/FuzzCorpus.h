#pragma once

#include <cstddef>
#include <cstdint>

namespace testsupport {

// Runs every input of a fuzz target's corpus (tests/fixtures/fuzz/<target>, in name order)
// through the target's entry, as the fuzz program would: each must come back with 0 and
// without a sanitizer report. The corpus must hold at least `atLeast` inputs.
void runFuzzCorpus(const char* target, int (*fuzzOneInput)(const std::uint8_t*, std::size_t),
                   std::size_t atLeast);

}  // namespace testsupport
