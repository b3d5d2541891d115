#pragma once
// The registered handler of "vexord:" links: a clicked link reaches the
// client. A link carrying a URL-protocol login ("vexor_kefu:" and the
// command after it) signs in with its token; any other link only opens the
// client. A running client (its "HideWnd" window) gets the command by
// WM_COPYDATA; otherwise the client is started with "vexor_kefu:-" and
// reads the command from its standard input, so the token is never on a
// command line.
#include <vexor/win32/windows.h>

#include <optional>
#include <string>

namespace vexord {

// WM_COPYDATA dwData of a link's command (UTF-8, no terminator; empty: open
// the client only).
inline constexpr unsigned long kLinkCopyData = 0x564C4B31;  // "VLK1"
inline constexpr unsigned long kLinkMaxBytes = 2047;

// The login command of a "vexord:" link ("" when it carries none); none for
// an argument that is no such link, or one whose command is too long or
// holds a line break or other control character.
std::optional<std::string> ParseLink(const std::string& arg);

// Hands `command` to a running client's "HideWnd" window; false when it
// did not take it within a few seconds.
bool SendToRunningClient(HWND client, const std::string& command);

// Hands `command` to the running client, or starts `programFolder`'s vexor
// with it; the exit status (0 handed over, 1 failed).
int HandOverLink(const std::string& command, const std::string& programFolder);

}  // namespace vexord
