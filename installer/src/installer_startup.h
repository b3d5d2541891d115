#pragma once
#include <string>

// From the program's start until the wizard is on screen: the font check,
// the single-instance guard, the earlier installation, the running client
// (ended only with the user's consent), setup.ini and the language dialog.
// 1 when the message loop is to run, 0 to end at once.
int RunInstallerStartup();

// True when the installer must end because the user declined to stop the
// client running from `folder`.
bool CheckClientRunning(const std::wstring& folder);

// Set by the font check: the layouts' face is installed.
extern bool g_bHasYaHei;
