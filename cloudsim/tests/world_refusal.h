#pragma once
// The check the world-part tests share: a world text with a member of the
// wrong type is refused, the error names the member, and the world given to
// the reader is left as it was.
#include <gtest/gtest.h>

#include <string>

#include "cloudsim/world.h"

namespace cloudsim::testing {

inline void ExpectRefusalNames(const char* json, const char* named) {
  SCOPED_TRACE(json);
  World untouched;
  untouched.business.name = "kept";
  std::string error;
  EXPECT_FALSE(ParseWorld(json, &untouched, &error));
  EXPECT_NE(error.find(named), std::string::npos) << error;
  EXPECT_EQ(untouched.business.name, "kept");
}

}  // namespace cloudsim::testing
