#pragma once
// The service's bulletins pop up a modal dialog after each sign-in, at a
// moment of their own; end-to-end tests that count modal windows or watch
// the main window's enabled state give the client an empty bulletin list.
#include "sim_start.h"

inline void AnswerNoBulletins(cloudsim::testing::StartedSimulator& sim) {
  sim.InjectFault({cloudsim::kStandardService, "GET", "/common/log/bulletin/popup"},
                  cloudsim::Fault::ServiceCode(0, "success", R"({"items":[]})"));
}
