#pragma once
// What the user is told when a sign-in fails: the same words in the login
// dialog and in the box of a sign-in that runs without one (a token or a
// hand-over sign-in), so a service that cannot be reached is not reported
// as an error of unknown reason.
#include <string>

struct SdkResult;
struct SdkLoginInfo;

// The text for the failed sign-in's result (none: a failed request) and,
// for a refused password, the answer's lock-out figures (may be none).
std::wstring LoginFailureText(const SdkResult* result, const SdkLoginInfo* info);
