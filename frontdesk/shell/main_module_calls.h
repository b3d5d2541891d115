#pragma once
// The main business module's operations the shell calls after a login.
// The module interface grows them with the main module's own work; until
// the interface declares an operation, its call here fails (-1) and is
// recorded, and once it is declared the call reaches it with no change
// here.
#include <hublet/hublet.h>

#include <string>
#include <type_traits>

#include "standins/standin_log.h"

namespace mainmodule {

// The call's result as an int (0 for an operation that returns nothing).
template <class Call>
int ResultOf(Call&& call) {
  if constexpr (std::is_void_v<decltype(call())>) {
    call();
    return 0;
  } else {
    return static_cast<int>(call());
  }
}

template <class Module = HubletMain>
int RefreshOrg(Module* main) {
  if constexpr (requires { main->RefreshOrg(); }) {
    return main ? ResultOf([&] { return main->RefreshOrg(); }) : -1;
  } else {
    standins::Record("HubletMain.RefreshOrg missing");
    return -1;
  }
}

template <class Module = HubletMain>
int GetProjectAngle(Module* main, int first, int second) {
  if constexpr (requires { main->GetProjectAngle(first, second); }) {
    return main ? ResultOf([&] { return main->GetProjectAngle(first, second); }) : -1;
  } else {
    standins::Record("HubletMain.GetProjectAngle missing " + std::to_string(first) + " " + std::to_string(second));
    return -1;
  }
}

template <class Module = HubletMain>
int GetUserConfig(Module* main) {
  if constexpr (requires { main->GetUserConfig(); }) {
    return main ? ResultOf([&] { return main->GetUserConfig(); }) : -1;
  } else {
    standins::Record("HubletMain.GetUserConfig missing");
    return -1;
  }
}

}  // namespace mainmodule

namespace playermodule {

// The monitor device a launcher placed this client on.
template <class Module = HubletQzSdk>
int SetStartParam(Module* player, const char* monitor) {
  if constexpr (requires { player->SetStartParam(monitor); }) {
    return player ? mainmodule::ResultOf([&] { return player->SetStartParam(monitor); }) : -1;
  } else {
    standins::Record(std::string("HubletQzSdk.SetStartParam missing ") + monitor);
    return -1;
  }
}

}  // namespace playermodule
