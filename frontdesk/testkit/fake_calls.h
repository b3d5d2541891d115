#pragma once
// The call record of the fake business layer: every operation of its
// exports and module interfaces is recorded by name ("HubletLogin.Login"),
// checked to run on the GUI thread (a call from another thread fails the
// test), and answered with the scripted value or a default one.
#include <string>
#include <type_traits>

namespace fakehub {

void RecordCall(const std::string& name);
// The scripted result of an operation; 0 when none was scripted.
long long ScriptedValue(const std::string& name);

template <class R>
R Result(const char* name) {
  RecordCall(name);
  if constexpr (std::is_void_v<R>) {
    return;
  } else if constexpr (std::is_arithmetic_v<R>) {
    return static_cast<R>(ScriptedValue(name));
  } else {
    return R{};
  }
}

}  // namespace fakehub
