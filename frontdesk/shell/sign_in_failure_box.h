#pragma once
// A sign-in without a login dialog (a token or a hand-over from the
// launcher) tells why it failed in a box of its own; the run ends once the
// box is closed, for there is no dialog to try again in.
#include <string>

void ShowSignInFailureAndQuit(const std::wstring& reason);
