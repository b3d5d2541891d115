#pragma once
// A harness that cannot do its own part (set up a peer, write the files an
// input names, hold a pool) stops through here rather than through a bare
// abort, so that scripts/fuzz tells such a stop from a finding of the code
// under test: the mark below stands in the target's log.
#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline constexpr char kHarnessFaultMark[] = "fuzz harness fault: ";

[[noreturn]] inline void HarnessFault(const char* what) {
  std::fprintf(stderr, "%s%s\n", kHarnessFaultMark, what);
  std::fflush(stderr);
  std::abort();
}

}  // namespace fuzz
