#pragma once
// The address text of the computer's first network adapter, as the
// activity reports carry it.
#include <string>

// "%02X:%02X:%02X:%02X:%02X:%02X" of the first adapter with a non-zero
// hardware address; found once and kept for the process, asked again while
// none has been found (empty then).
std::string ActAdapterAddress();
