#pragma once
// The client's test probe: a read-only window onto its toolkit windows for
// end-to-end tests that run the real program under an X server and drive it
// with X events. It exists only when the environment asks for it
// (VEXOR_TEST_PROBE=1); it then listens on the Unix socket
// "<runtime folder>/test-probe-<pid>.sock", only when that folder is a
// directory of this user with mode 0700 (no link), and it serves only
// peers of this user (SO_PEERCRED). Nothing else starts it.
//
// It never sends input and never changes a control: the tests click and
// type through the X server. Its one acting request, "raise", shows a
// message box or tip the way the client shows it, so a gallery can look
// at each with the longest texts it may carry. Each request runs on the UI thread (the
// thread that called StartTestProbeIfAsked) as a message sent to a hidden
// window, so reading it wakes that thread once.
//
// Protocol: one request per line (UTF-8, words separated by one space, the
// last argument may hold spaces); the answer's first line is "ok ..." or
// "none" (nothing matched) or "error <reason>"; "controls" and "windows"
// add lines.
// Rectangles are screen pixels, "left top right bottom", right and bottom
// exclusive; <hwnd> is the handle value of the control's top-level window
// (the X window's _VEXOR_HWND property); <focused> is 1 for the control
// that holds its window's keyboard focus. Texts in answers escape '\n' as "\n" and '\\' as "\\".
//   ping                  -> ok
//   find <name>           -> ok <visible> <enabled> <selected> <l> <t> <r> <b> <hwnd> <focused>
//                            the control named <name> in the most recently
//                            created window that shows a visible one (else
//                            the first window that has it)
//   text <name>           -> ok <text>
//   findtext <text>       -> as find, for the first visible control in a
//                            visible window whose text starts with <text>
//                            (depth first, the most recent window first)
//   window <class>        -> ok <visible> <l> <t> <r> <b> <hwnd>  the most recent
//                            toolkit window of that window class
//   controls <class>      -> ok <n>, then n lines
//                            "<class> <visible> <l> <t> <r> <b> <name>|<text>"
//                            of every control of that window, depth first
//   windows               -> ok <n>, then n lines "<class> <visible> <l> <t> <r> <b> <hwnd>"
//                            of every toolkit window, the most recent first
//   focus                 -> ok <class>  the window class of the focus
//   sound                 -> ok <sound writes> <writes> <attenuation>  what the
//                            process's null sinks were given: buffer writes
//                            that carried sound, all writes, and the last
//                            attenuation (hundredths of a dB, 0 full)
//   pictures              -> ok <n>, then n lines
//                            "<hwnd> <decoded> <presented> <width> <height>":
//                            for each window a player drew into, the
//                            pictures decoded for it and handed to it so
//                            far, and the size of the last one decoded
//   replaybytes           -> ok <bytes>  what the players' one-minute replay
//                            buffers hold, all windows together
//   raise <kind> <text>   -> ok  the box or tip <kind> is shown with <text>
//                            (a STRING_ key of the current language, or
//                            the text itself) once the answer is sent, by
//                            the raiser the program gave (SetRaiser);
//                            "error ..." for a kind or key it does not know

#include <functional>
#include <memory>
#include <string>

class TestProbe {
 public:
  // Starts the probe when VEXOR_TEST_PROBE is "1" (null otherwise, or when
  // it could not start: the reason goes to stderr). Call on the UI thread
  // after the display back end is installed; destroy it on that thread
  // once its message loop has ended.
  static std::unique_ptr<TestProbe> StartIfAsked();
  ~TestProbe();

  // Checks a "raise" request: "" and the step that shows the box in
  // `show`, or the reason it is refused. The step runs on the UI thread
  // after the answer went out, so a modal box does not hold the answer.
  using Raiser = std::function<std::string(const std::string& kind, const std::wstring& text, std::function<void()>* show)>;
  void SetRaiser(Raiser raiser);
  TestProbe(const TestProbe&) = delete;
  TestProbe& operator=(const TestProbe&) = delete;

  class Impl;

 private:
  explicit TestProbe(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};
