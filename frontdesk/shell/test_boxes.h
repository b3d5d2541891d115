#pragma once
// The message boxes and tips the client shows, raised on purpose for the
// test probe's "raise" request (VEXOR_TEST_PROBE=1 only), so a gallery can
// show each kind with the longest texts it may carry. Kinds:
//   notify0 notify1 notify2 notify3 notify99  the modeless box of that type
//   notify0-countdown notify1-countdown       with a 60 s countdown (label, button)
//   detail content modal noremind             the box with a button text of its
//                                             own, with its "Content" row, modal,
//                                             with the no-longer-remind row
//   idle0 idle1 idle2                         the video-idle box of that type
//   tip transtip prompt                       the timed tip, the main window's
//                                             translucent tip, a pushed message
//   saved1 saved2 saved4                      the saved-file pop-up of that
//                                             kind (<text> is the file path)
//   weakpassword                              the weak-password reminder
// <text> is a STRING_ key of the current language, or the text itself.
#include <functional>
#include <string>

// "" and the step that shows the box in `show`, or why it is refused.
std::string PrepareTestBox(const std::string& kind, const std::wstring& text, std::function<void()>* show);
