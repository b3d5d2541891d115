#pragma once
// The text-message codes the simulator "sends" for sign-up and password
// reset. No message leaves the machine: the code of an account follows from
// the application key, so a test (or a person reading the console) can give
// it back.
#include <string>
#include <string_view>

namespace cloudsim {

// Six decimal digits for `account` under `appKey`.
std::string SmsCodeFor(std::string_view appKey, std::string_view account);

}  // namespace cloudsim
