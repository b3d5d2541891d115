#pragma once
#include <string>

#include "vexor/testsupport/temp_dir.h"

namespace langseltest {

inline std::string Fixtures() { return LANGSEL_FIXTURES_DIR "/"; }

// Copies a fixture into `folder` under `fileName`.
inline void CopyFixture(const std::string& fixture, const std::string& folder, const std::string& fileName) {
  vextest::WriteFile(folder + fileName, vextest::ReadFile(Fixtures() + fixture));
}

}  // namespace langseltest
