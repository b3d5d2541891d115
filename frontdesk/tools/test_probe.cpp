/*
 * Lets another process of the same user ask the running client about its windows, controls, sound
 * and pictures over a Unix socket, one line per request. A listener thread takes one connection at
 * a time and sends each line to a message-only window, so the lookups run on the thread that
 * created the window and not on the listener. Answers begin with "ok", "none" or "error", and
 * lists put their count first and one entry on each further line. Nothing starts unless the
 * environment asks for it, and destroying the probe ends the thread before its descriptors are
 * closed.
 */
#include "tools/test_probe.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vexor/audio/audio_output.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/control.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/directui/text_cuts.h>
#include <vexor/win32/picture_counts.h>
#include <vexor/win32/windows.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using DirectUICore::CControlUI;
using DirectUICore::CPaintManagerUI;

namespace {

// lParam: a ProbeJob that stays the sender's. The result 1 says that its answer has been filled
// in.
constexpr UINT kProbeRequest = WM_APP + 0x3A1;
// lParam: a heap std::function<void()> that shows a raised box.
constexpr UINT kProbeShow = WM_APP + 0x3A2;
constexpr wchar_t kProbeClass[] = L"VexorTestProbe";
constexpr size_t kMaxRequestBytes = 4096;
// A request the UI thread has not run by then is answered with an error
// (the thread is busy or gone), so the listener never hangs on it.
constexpr UINT kRequestTimeoutMs = 10000;

// One request on its way through the UI thread: the listener sets the line without its line end,
// the window procedure sets the answer, and Serve adds the closing newline.
struct ProbeJob {
  std::string request;
  std::string answer;
};

// The folder the window layer registers windows in (same choice).
std::string ChooseRuntimeFolder() {
  // The first variable that is set and not empty decides. With none of them, user 1000 gets
  // /tmp/vexor-1000.
  if (const char* own = std::getenv("VEXOR_RUNTIME_DIR"); own && *own) return own;
  if (const char* data = std::getenv("VEXOR_DATA_DIR"); data && *data) return vexbase::DataFolder() + "run";
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) return std::string(xdg) + "/vexor";
  return "/tmp/vexor-" + std::to_string(getuid());
}

// The folder without its trailing '/', when it is a real directory of this
// user that nobody else may enter; empty otherwise.
std::string PrivateRuntimeFolder(std::string* reason) {
  // The slashes must go before lstat below: a path ending in '/' makes it follow a link, and the
  // link would pass for a folder. A lone "/" is kept.
  std::string path = ChooseRuntimeFolder();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // A folder that already exists is fine here, as the check below judges it. Only the last part of
  // the path is made, so its parent must exist.
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    *reason = "cannot make the runtime folder " + path;
    return "";
  }
  struct stat info {};
  // lstat does not follow links, so a link fails the folder test. Any right for group or others is
  // refused: 0750 & 077 leaves 050.
  if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 077) != 0) {
    *reason = "the runtime folder " + path + " is not a private (0700) folder of this user";
    return "";
  }
  return path;
}

// Keeps a text on one line, so that the reader can split an answer at its newlines. The backslash
// is doubled too, which lets the reader tell an escaped newline from a backslash followed by an n.
// Going byte by byte is fine, since UTF-8 has no ASCII bytes inside longer characters.
std::string Escape(const std::wstring& text) {
  std::string out;
  for (const char c : vexbase::WideToUtf8(text)) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

std::string RectText(const RECT& rc) {
  return std::to_string(rc.left) + " " + std::to_string(rc.top) + " " + std::to_string(rc.right) + " " +
         std::to_string(rc.bottom);
}

// Control positions count from the window's client area. With that area at (100, 50) on the
// screen, 10 20 60 40 becomes 110 70 160 90.
RECT OnScreen(CPaintManagerUI& pm, RECT rc) {
  POINT origin{0, 0};
  ClientToScreen(pm.GetPaintWindow(), &origin);
  OffsetRect(&rc, origin.x, origin.y);
  return rc;
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[256] = {};
  GetClassNameW(hwnd, name, 256);
  return name;
}

bool Shown(CPaintManagerUI& pm, CControlUI& control) {
  return control.IsVisible() && IsWindowVisible(pm.GetPaintWindow());
}

// The interface comes back untyped, so the name asked for and the cast must agree. A control
// without it counts as not selected.
bool IsSelected(CControlUI& control) {
  // Options and check boxes answer the interface "Option".
  auto* option = static_cast<DirectUICore::COptionUI*>(control.GetInterface(L"Option"));
  return option && option->IsSelected();
}

std::string HandleText(HWND hwnd) { return std::to_string(VexHandleValue(hwnd)); }

// The fields are: shown, enabled, selected, screen rectangle, window handle, has the focus. "ok 1
// 1 0 110 70 160 90 7 0" is a shown, enabled, unselected control in window 7 without the focus.
std::string ControlAnswer(CPaintManagerUI& pm, CControlUI& control) {
  return "ok " + std::string(Shown(pm, control) ? "1 " : "0 ") + (control.IsEnabled() ? "1 " : "0 ") +
         (IsSelected(control) ? "1 " : "0 ") + RectText(OnScreen(pm, control.GetPos())) + " " +
         HandleText(pm.GetPaintWindow()) + (pm.GetFocus() == &control ? " 1" : " 0");
}

// Most recently created window first, as the UI driver finds controls.
std::vector<CPaintManagerUI*> NewestFirst() {
  std::vector<CPaintManagerUI*> all = CPaintManagerUI::Managers();
  return std::vector<CPaintManagerUI*>(all.rbegin(), all.rend());
}

// A shown control in any window wins over a hidden one in a newer window. If none is shown, the
// hidden one from the newest window is reported, and its first digit 0 tells the caller so.
std::string Find(const std::wstring& name) {
  CPaintManagerUI* hiddenPm = nullptr;
  CControlUI* hidden = nullptr;
  for (CPaintManagerUI* pm : NewestFirst()) {
    CControlUI* control = pm->FindControl(name);
    if (!control) continue;
    if (Shown(*pm, *control)) return ControlAnswer(*pm, *control);
    if (!hidden) {
      hidden = control;
      hiddenPm = pm;
    }
  }
  return hidden ? ControlAnswer(*hiddenPm, *hidden) : "none";
}

// Picks its control by the same order as Find, so both requests speak of the same one.
std::string Text(const std::wstring& name) {
  CControlUI* first = nullptr;
  for (CPaintManagerUI* pm : NewestFirst()) {
    CControlUI* control = pm->FindControl(name);
    if (!control) continue;
    if (Shown(*pm, *control)) return "ok " + Escape(control->GetText());
    if (!first) first = control;
  }
  return first ? "ok " + Escape(first->GetText()) : "none";
}

struct Walk {
  std::vector<CControlUI*> controls;
};

// Returns null for every control, so that the search finds no match and goes on through the whole
// tree.
CControlUI* Collect(CControlUI* control, void* data) {
  static_cast<Walk*>(data)->controls.push_back(control);
  return nullptr;
}

std::vector<CControlUI*> ControlsOf(CPaintManagerUI& pm) {
  Walk walk;
  // A window without a root control gives an empty list.
  if (CControlUI* root = pm.GetRoot()) root->FindControl(Collect, &walk, DirectUICore::UIFIND_ALL);
  return walk.controls;
}

// Matches the start of the text: "Sto" finds "Store 5", but "Store 55" does not. Unlike Find, it
// never falls back to something hidden.
std::string FindText(const std::wstring& text) {
  for (CPaintManagerUI* pm : NewestFirst()) {
    if (!IsWindowVisible(pm->GetPaintWindow())) continue;
    for (CControlUI* control : ControlsOf(*pm)) {
      if (control->IsVisible() && control->GetText().compare(0, text.size(), text) == 0) {
        return ControlAnswer(*pm, *control);
      }
    }
  }
  return "none";
}

// When several windows share the class, the newest is taken.
CPaintManagerUI* WindowOf(const std::wstring& className) {
  for (CPaintManagerUI* pm : NewestFirst()) {
    if (ClassOf(pm->GetPaintWindow()) == className) return pm;
  }
  return nullptr;
}

std::string Window(const std::wstring& className) {
  CPaintManagerUI* pm = WindowOf(className);
  if (!pm) return "none";
  RECT rc{};
  GetWindowRect(pm->GetPaintWindow(), &rc);
  return "ok " + std::string(IsWindowVisible(pm->GetPaintWindow()) ? "1 " : "0 ") + RectText(rc) + " " +
         HandleText(pm->GetPaintWindow());
}

// Three controls give four lines, the count first. Name and text stand last, parted by '|',
// because both may contain spaces.
std::string Controls(const std::wstring& className) {
  CPaintManagerUI* pm = WindowOf(className);
  if (!pm) return "none";
  const std::vector<CControlUI*> controls = ControlsOf(*pm);
  std::string answer = "ok " + std::to_string(controls.size());
  for (CControlUI* control : controls) {
    answer += "\n" + Escape(control->GetClass()) + " " + (Shown(*pm, *control) ? "1 " : "0 ") +
              RectText(OnScreen(*pm, control->GetPos())) + " " + Escape(control->GetName()) + "|" +
              Escape(control->GetText());
  }
  return answer;
}

std::string Windows() {
  const std::vector<CPaintManagerUI*> managers = NewestFirst();
  std::string answer = "ok " + std::to_string(managers.size());
  for (CPaintManagerUI* pm : managers) {
    RECT rc{};
    GetWindowRect(pm->GetPaintWindow(), &rc);
    answer += "\n" + Escape(ClassOf(pm->GetPaintWindow())) + " " + (IsWindowVisible(pm->GetPaintWindow()) ? "1 " : "0 ") +
              RectText(rc) + " " + HandleText(pm->GetPaintWindow());
  }
  return answer;
}

// A field of a text-cut line: tabs separate the fields.
std::string CutField(const std::wstring& text) {
  // Escape leaves tabs alone, and a tab inside a text would shift the fields after it, so it
  // becomes a space.
  std::string field = Escape(text);
  for (char& c : field) {
    if (c == '\t') c = ' ';
  }
  return field;
}

// The texts drawn cut off since the last such request (VEXOR_TEXT_CUTS=1),
// one a line: how, window class, layout, control, control class, control
// rectangle, text box and ink (client pixels), text and, for an overlap,
// the other control and its text.
std::string TextCuts() {
  const std::vector<DirectUICore::TextCut> cuts = DirectUICore::TextCutLog::Take();
  std::string answer = "ok " + std::to_string(cuts.size());
  for (const DirectUICore::TextCut& cut : cuts) {
    answer += "\n" + CutField(cut.how) + "\t" + CutField(cut.windowClass) + "\t" + CutField(cut.layout) + "\t" +
              CutField(cut.control) + "\t" + CutField(cut.controlClass) + "\t" + RectText(cut.controlRect) + "\t" +
              RectText(cut.box) + "\t" + RectText(cut.ink) + "\t" + CutField(cut.text) + "\t" + CutField(cut.with);
  }
  return answer;
}

std::string Focus() {
  // GetFocus knows only the calling thread's windows, so this has to run on the UI thread.
  HWND focus = GetFocus();
  return focus ? "ok " + Escape(ClassOf(focus)) : "none";
}

// What the process's null sinks played: a machine without a sound device
// plays through them, so a test hears the client through their counts.
const std::shared_ptr<vexaudio::NullSinkTap>& ProbeSoundTap() {
  // One tap for the whole process: StartIfAsked installs it and Sound reads the same one.
  static const auto tap = std::make_shared<vexaudio::NullSinkTap>(false);
  return tap;
}

std::string Sound() {
  const std::shared_ptr<vexaudio::NullSinkTap>& tap = ProbeSoundTap();
  return "ok " + std::to_string(tap->SoundWrites()) + " " + std::to_string(tap->Writes()) + " " +
         std::to_string(tap->LastAttenuation());
}

std::string Pictures() {
  std::vector<VexPictureCount> counts(16);
  // The call returns how many windows there are, even when they do not fit. With 20 windows the
  // first round asks for 16, grows the list to 20 and asks again, and it repeats if more have come
  // meanwhile.
  for (;;) {
    const int32_t windows = VexGetPictureCounts(counts.data(), static_cast<int32_t>(counts.size()));
    if (windows <= static_cast<int32_t>(counts.size())) {
      counts.resize(static_cast<size_t>(windows));
      break;
    }
    counts.resize(static_cast<size_t>(windows));
  }
  std::string answer = "ok " + std::to_string(counts.size());
  for (const VexPictureCount& count : counts) {
    answer += "\n" + std::to_string(count.window) + " " + std::to_string(count.decoded) + " " +
              std::to_string(count.presented) + " " + std::to_string(count.width) + " " + std::to_string(count.height);
  }
  return answer;
}

// A static inside the function exists from its first use on, so SetRaiser may be called at any
// time. Until then the raiser is empty and Raise answers with an error.
TestProbe::Raiser& ProbeRaiser() {
  static TestProbe::Raiser raiser;
  return raiser;
}

// "raise <kind> <text>": checked now, shown once the answer is out.
std::string Raise(HWND probeWindow, const std::string& request) {
  // "warn Disk full" gives the kind "warn" and the text "Disk full". A request that starts with a
  // space has no kind and is refused.
  const size_t space = request.find(' ');
  if (space == std::string::npos || space == 0) return "error raise needs a kind and a text";
  if (!ProbeRaiser()) return "error this program raises nothing";
  auto show = std::make_unique<std::function<void()>>();
  const std::string refused = ProbeRaiser()(request.substr(0, space), vexbase::Utf8ToWide(request.substr(space + 1)), show.get());
  if (!refused.empty()) return "error " + refused;
  // Posted instead of called here: a box that waits for the user would hold back the answer until
  // it is closed.
  if (!*show || !PostMessageW(probeWindow, kProbeShow, 0, reinterpret_cast<LPARAM>(show.get())))
    return "error the box could not be raised";
  // The message owns the function from here on and ProbeProc frees it. If posting fails, it is
  // still freed here.
  show.release();
  return "ok";
}

std::string Answer(HWND probeWindow, const std::string& request) {
  const size_t space = request.find(' ');
  const std::string word = request.substr(0, space);
  const std::wstring argument = space == std::string::npos ? L"" : vexbase::Utf8ToWide(request.substr(space + 1));
  if (word == "ping") return "ok";
  if (word == "focus") return Focus();
  if (word == "windows") return Windows();
  if (word == "textcuts") return TextCuts();
  if (word == "sound") return Sound();
  if (word == "pictures") return Pictures();
  if (word == "replaybytes") return "ok " + std::to_string(VexReplayBytes());
  // The words above need no argument, those below do. A lone unknown word therefore gets this
  // error and not the last one.
  if (argument.empty()) return "error the request needs an argument";
  if (word == "find") return Find(argument);
  if (word == "text") return Text(argument);
  if (word == "findtext") return FindText(argument);
  if (word == "window") return Window(argument);
  if (word == "controls") return Controls(argument);
  // The argument is not empty, so there was a space. Raise gets the UTF-8 bytes, as it splits and
  // converts them itself.
  if (word == "raise") return Raise(probeWindow, request.substr(space + 1));
  return "error unknown request";
}

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kProbeRequest) {
    auto* job = reinterpret_cast<ProbeJob*>(lParam);
    job->answer = Answer(hwnd, job->request);
    // DefWindowProcW would give 0, so Serve can tell a handled request by this 1.
    return 1;
  }
  if (msg == kProbeShow) {
    // Takes over what Raise released, so it is freed once the call returns.
    const std::unique_ptr<std::function<void()>> show(reinterpret_cast<std::function<void()>*>(lParam));
    (*show)();
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// send may take only part of a long answer, so it goes on from where it stopped. MSG_NOSIGNAL
// makes a closed connection an error here instead of a signal that would end the client.
bool SendAll(int fd, const std::string& text) {
  size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

// Owns the socket, its file, the wake pipe, the window and the listener thread. It must be started
// and destroyed on the UI thread, since a window's messages run on its creating thread and no
// other can destroy it. The destructor also clears up after a Start that failed halfway.
class TestProbe::Impl {
 public:
  ~Impl() {
    stop_ = true;
    // A request in flight to the gone window fails at once; the handle is
    // never changed, so the listener reads it without a lock.
    if (window_) DestroyWindow(window_);
    // The byte is never read, so the pipe stays readable and ends the poll in Serve as well as the
    // one in Listen.
    if (wake_[1] >= 0) (void)!write(wake_[1], "x", 1);
    // The descriptors are closed only after the join, or the listener could poll a closed or
    // reused number.
    if (thread_.joinable()) thread_.join();
    if (listen_ >= 0) close(listen_);
    for (int fd : wake_) {
      if (fd >= 0) close(fd);
    }
    if (!path_.empty()) unlink(path_.c_str());
  }

  bool Start(std::string* reason) {
    const std::string folder = PrivateRuntimeFolder(reason);
    if (folder.empty()) return false;
    path_ = folder + "/test-probe-" + std::to_string(getpid()) + ".sock";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An equal length is refused too, as the terminating zero needs a byte. The path is cleared so
    // that the destructor removes no file.
    if (path_.size() >= sizeof(address.sun_path)) {
      *reason = "the socket path is too long: " + path_;
      path_.clear();
      return false;
    }
    std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
    // A file left by an earlier process with the same id would make bind fail.
    unlink(path_.c_str());
    listen_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The steps run in this order and stop at the first failure, whose errno is reported. The mode
    // is set before listen, so nobody can connect while the file still has its default rights.
    if (listen_ < 0 || bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        chmod(path_.c_str(), 0600) != 0 || listen(listen_, 4) != 0 || pipe(wake_) != 0) {
      *reason = std::string("cannot listen on ") + path_ + ": " + std::strerror(errno);
      return false;
    }
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = ProbeProc;
    wc.lpszClassName = kProbeClass;
    // A class left from an earlier probe in this process will do.
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      *reason = "cannot register the probe's window class";
      return false;
    }
    // A message-only window is never shown, and it has no paint manager, so the probe does not
    // list itself.
    window_ = CreateWindowExW(0, kProbeClass, L"", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!window_) {
      *reason = "cannot make the probe's window";
      return false;
    }
    // Last, because the thread uses the socket, the pipe and the window without a lock.
    thread_ = std::thread([this] { Listen(); });
    return true;
  }

 private:
  void Listen() {
    while (!stop_) {
      pollfd fds[2] = {{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // Any event on the wake pipe ends the loop, an error as well as the byte.
      if (fds[1].revents || stop_) return;
      const int peer = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (peer < 0) continue;
      ucred credentials{};
      socklen_t size = sizeof(credentials);
      // The kernel names the user of the connecting process. Another user's connection is closed
      // without an answer.
      if (getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == getuid()) {
        // Served on this same thread, so a second client waits until the first one closes.
        Serve(peer);
      }
      close(peer);
    }
  }

  // One connection: a request per line until the peer closes.
  void Serve(int peer) {
    // Holds what has come since the last newline, since a read may bring half a line or several.
    // "ping\nfi" answers the ping and keeps "fi" for the next read.
    std::string pending;
    char buffer[1024];
    while (!stop_) {
      pollfd fds[2] = {{peer, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents) return;
      const ssize_t n = recv(peer, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      pending.append(buffer, static_cast<size_t>(n));
      size_t end;
      while ((end = pending.find('\n')) != std::string::npos) {
        ProbeJob job;
        job.request = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (!job.request.empty() && job.request.back() == '\r') job.request.pop_back();
        DWORD_PTR result = 0;
        // Waits for the UI thread, so answers leave in the order of their requests. Once stopping
        // has begun, nothing more is sent to the window.
        if (stop_ || !SendMessageTimeoutW(window_, kProbeRequest, 0, reinterpret_cast<LPARAM>(&job), SMTO_NORMAL,
                                          kRequestTimeoutMs, &result) ||
            result != 1) {
          job.answer = "error the client's UI thread did not answer";
        }
        if (!SendAll(peer, job.answer + "\n")) return;
      }
      // Complete lines are already taken out, so this measures one unfinished line and not many
      // short ones sent together. The connection ends because the rest of that line would look
      // like a new request.
      if (pending.size() > kMaxRequestBytes) {
        SendAll(peer, "error the request is too long\n");
        return;
      }
    }
  }

  // Set by the destroying thread while the listener reads it, hence atomic.
  std::atomic<bool> stop_{false};
  std::string path_;
  int listen_ = -1;
  // [0] is the end the listener polls, [1] the one the destructor writes to.
  int wake_[2] = {-1, -1};
  HWND window_ = nullptr;
  std::thread thread_;
};

TestProbe::TestProbe(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because the unique_ptr needs the complete Impl to delete it.
TestProbe::~TestProbe() = default;

// There is no lock: the raiser is read on the UI thread and should be set there too.
void TestProbe::SetRaiser(Raiser raiser) { ProbeRaiser() = std::move(raiser); }

std::unique_ptr<TestProbe> TestProbe::StartIfAsked() {
  const char* asked = std::getenv("VEXOR_TEST_PROBE");
  // Only exactly "1" starts the probe, "true" does not.
  if (!asked || std::strcmp(asked, "1") != 0) return nullptr;
  auto impl = std::make_unique<Impl>();
  std::string reason;
  if (!impl->Start(&reason)) {
    // A probe that cannot start is no reason to stop the client, which goes on without it.
    std::fprintf(stderr, "vexor: the test probe did not start: %s\n", reason.c_str());
    return nullptr;
  }
  // Installed only once the probe runs, so a client without one keeps its null sinks as they were.
  vexaudio::SetProcessNullSinkTap(ProbeSoundTap());
  return std::unique_ptr<TestProbe>(new TestProbe(std::move(impl)));
}
