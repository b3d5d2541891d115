#pragma once
// The settings dialog on its change-password tab (built when it is not
// open, brought forward when it is), for the windows below the shell that
// offer it: the change-password tip. The shell hands its opener in at
// start-up; until then nothing opens. GUI thread only.
#include <functional>

void SetPasswordSettingsOpener(std::function<void()> opener);
void OpenPasswordSettings();
