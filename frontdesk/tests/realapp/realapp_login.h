#pragma once
// The login dialog's starts and lists that several real-program tests share.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "realapp_harness.h"

namespace realapp {

// The client started without a sign-in: its login dialog up, the world's
// update offer closed as a user closes it.
inline void StartAtTheLoginDialog(Session& session, Session::Options options = {}) {
  options.signIn = false;
  std::string error;
  ASSERT_TRUE(session.Start(options, &error)) << error;
  ASSERT_TRUE(session.WaitForWindow("CLoginDlg"));
  ASSERT_TRUE(session.DismissUpdateOffer());
}

// Whether row `index` of the account box's list of remembered accounts shows.
inline bool AccountRowShown(Session& session, int index = 0) {
  const std::optional<Control> row = session.probe().Find("CbAccount_item" + std::to_string(index));
  return row && row->visible && !row->rect.Empty();
}

}  // namespace realapp
