#pragma once
// Where the event dialogs keep the pictures they take.
#include <string>

// The signed-in user's snapshot folder from the settings, with its '/',
// made when it is missing; empty when the settings name none.
std::wstring EventSnapshotFolder();
