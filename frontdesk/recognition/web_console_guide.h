#pragma once
// The way from the face list's set-up guide to the blacklist pages of the
// service's web console: the console's store-record page with the
// signed-in user's token and account, both URL-encoded, opened over https
// on the configured portal host only.
#include <string>

// Host and path of the page; empty without a configured portal host.
std::string BlacklistConsoleAddress();
// Opens it in the desktop's browser on a worker thread; false when there
// is no address to open.
bool OpenBlacklistConsole();
