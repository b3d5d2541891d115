#pragma once
// realapp: end-to-end tests of the real client program. A test starts an X
// server of its own (Xvfb), the simulator program over a world (by default
// the demonstration world with its device chain) and bin/vexor on that X
// server, then drives the client only as a user would: pointer and keys go
// through the X server (XTest) and what the user sees is read back from the
// X screen. Where the controls are comes from the client's test probe
// (tools/test_probe.h: started only with VEXOR_TEST_PROBE=1, a read-only
// socket in the client's private runtime folder), so a test clicks "the
// Playback tab" rather than a pixel position.
//
// Typical use (a failed ASSERT leaves the session's screenshot and the
// client's output in build/realapp-artifacts/<suite>.<test>/):
//
//   realapp::Session s;
//   ASSERT_TRUE(s.Start({}, &error)) << error;   // signed in by hand-over
//   ASSERT_TRUE(s.WaitForWindow("CMainWnd"));
//   ASSERT_TRUE(s.Click("BtnRecordReplay"));      // X pointer press/release
//   realapp::Image before = s.screen().Grab(area);
//   ASSERT_TRUE(realapp::WaitUntil([&] { return s.screen().Grab(area).DiffersFrom(before) > 100; }, 5000));
//
// Notes for tests:
// - Every probe request runs on the client's UI thread as a sent message,
//   so it wakes that thread. A test of "does it repaint by itself" takes
//   the positions it needs first and then watches pixels only (Screen).
// - Controls come back in screen pixels; the client's main window opens at
//   the top left of the X screen (there is no window manager).
#include <sys/types.h>
#include <json/json.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vextest {
class PrivateXServer;
}

namespace realapp {

// The simulator's play-token request, which each play and tour step asks.
inline constexpr int kPlayTokenService = 14;
inline constexpr char kPlayTokenPath[] = "/play/play_token";

// Polls `condition` every 50 ms until it holds or waitMs have passed; the
// condition is tried once more at the deadline.
bool WaitUntil(const std::function<bool()>& condition, int waitMs);

// Does `act` (a click a user makes again when nothing came of it) until
// `done` holds, giving each act actWaitMs to show its effect before the
// next, for up to waitMs in all; done is tried first. An act repeated
// without that pause can undo its own effect (a menu opened and closed
// again) on a loaded machine.
bool RepeatUntil(const std::function<void()>& act, const std::function<bool()>& done, int waitMs,
                 int actWaitMs = 3000);

// What a shell command line (its arguments are the test's own) writes to
// its standard output.
std::string CommandOutput(const std::string& command);

// The bytes of the first file in `folder` whose name ends with `extension`
// (".xlsx"); nothing when there is none.
std::optional<std::string> FirstFileEndingWith(const std::string& folder, const std::string& extension);

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;  // exclusive
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  int CentreX() const { return (left + right) / 2; }
  int CentreY() const { return (top + bottom) / 2; }
  bool Empty() const { return Width() <= 0 || Height() <= 0; }
  // The rectangle shrunk by `by` pixels on every side.
  Rect Inset(int by) const { return Rect{left + by, top + by, right - by, bottom - by}; }
  std::string Text() const;  // "l,t-r,b (wxh)"
};

// A control (or a window) as the probe reports it.
struct Control {
  bool visible = false;
  bool enabled = false;
  bool selected = false;
  bool focused = false;  // holds its window's keyboard focus (Find, FindText)
  Rect rect;
  uint32_t window = 0;    // handle value of its top-level window (Find, FindText, Window)
  std::string className;  // "ButtonUI" ... (Controls only)
  std::string name;       // (Controls only)
  std::string text;       // (Controls only)
};

// A text the client drew cut off (the client runs with VEXOR_TEXT_CUTS=1):
// how ("ellipsis", "overflow", "clipped", "overlap"), where and what.
struct TextCut {
  std::string how;
  std::string windowClass;
  std::string layout;
  std::string control;
  std::string controlClass;
  Rect controlRect;  // client pixels of its window
  Rect box;          // the box the text was laid out in
  Rect ink;          // where its ink fell
  std::string text;
  std::string with;  // overlap: the other control and its text
  // "how: window (layout) control [class l,t-r,b]: "text"".
  std::string Describe() const;
};

// Pixels of a screen area as 0xRRGGBB, row by row.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  bool Empty() const { return pixels.empty(); }
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  // How light the pixel is, 0..255.
  int LumaAt(int x, int y) const;
  // How many pixels differ from `other` (every pixel when the sizes differ).
  size_t DiffersFrom(const Image& other) const;
  // How many different colours it holds (a flat fill has 1).
  size_t DistinctColours() const;
  // The share (0..1) of its pixels whose every channel lies within
  // `tolerance` of `colour`'s (0 when it is empty).
  double Share(uint32_t colour, int tolerance = 0) const;
  // The first and the last row holding a pixel darker than `luma` (or, with
  // `light`, at least that light; luma 0..255): where text drawn on a plain
  // ground stands. -1 for both when no row does.
  std::pair<int, int> RowsOfInk(int luma, bool light = false) const;
  // The spans of columns (first, last) holding a pixel darker than `luma`,
  // two spans kept apart by at least `space` columns without one: where
  // the words of a line of text stand, left to right.
  std::vector<std::pair<int, int>> ColumnsOfInk(int luma, int space) const;
  bool SavePng(const std::string& path) const;
};

// Reads a PNG file (8-bit RGB or RGBA) into an Image; false when it is not one.
bool LoadPng(const std::string& path, Image* image);

// Xvfb on a display number it picks itself (-displayfd), no TCP, that lets
// in only the processes of this test (the test kit's private X server: its
// cookie named in XAUTHORITY); Stop ends every one of them still running
// (a restarted client, a web-page host) before the server.
class XServer {
 public:
  XServer();
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  bool Start(int width, int height, std::string* error);
  void Stop();
  const std::string& Display() const { return display_; }  // ":N"
  pid_t Pid() const;  // -1 when it does not run

 private:
  std::unique_ptr<vextest::PrivateXServer> server_;
  std::string display_;
};

// An X connection of the test: input through XTest, pixels from the root
// window. Every input call flushes and syncs before it returns.
class Screen {
 public:
  Screen();
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
  bool Open(const std::string& display, std::string* error);
  void Close();
  int Width() const;
  int Height() const;

  void Move(int x, int y);
  void Press(int button);  // 1 left, 2 middle, 3 right, 4/5 wheel
  void Release(int button);
  // Moves there, presses, holds the button as long as a user's click does
  // (120 ms) and releases; the pointer stays there. (A press and release in
  // one batch of X events is lost by the client at times.)
  void Click(int x, int y, int button = 1);
  // Two such clicks in quick succession at one point.
  void DoubleClick(int x, int y);
  // Presses at one point, moves to another in eight steps, each held as a
  // hand moves, and lets go there.
  void Drag(int fromX, int fromY, int toX, int toY);
  // Types printable ASCII text as key presses (with Shift where the
  // keymap needs it); false for a character the keymap lacks.
  bool Type(const std::string& text);
  // One key by its X keysym name ("Return", "BackSpace", "Tab", "a" ...),
  // with Control and Shift held when asked; false for an unknown name.
  bool Key(const std::string& keysymName, bool control = false, bool shift = false);

  // The client window on top at a screen point: the handle value in the
  // _VEXOR_HWND property of the mapped top-level X window there (0: none).
  uint32_t TopWindowAt(int x, int y);

  Image Grab(const Rect& area);
  Image GrabAll();
  // Whether the picture in `area` changes (in a fiftieth of its pixels or
  // more) within `ms`: a video that plays.
  bool Moves(const Rect& area, int ms);
  bool SavePng(const std::string& path);

 private:
  struct Connection;
  std::unique_ptr<Connection> x_;
};

// The cloudsim program over a world file, in a process of its own; its
// clips stay in the build's media folder, so they are made once.
class Simulator {
 public:
  Simulator();
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;
  // `world` is a name of cloudsim/worlds ("demo") or a path to a JSON file.
  bool Start(const std::string& world, std::string* error);
  void Stop();
  // The whole service goes down at once: the program is killed (SIGKILL),
  // its connections drop and nothing listens (its ports stay held until it
  // listens again, so that no other program takes one); true once it has
  // ended.
  bool Kill();
  // Starts it again on its state folder: the same addresses, certificate,
  // keys and sessions as before the kill.
  bool StartAgain(std::string* error);
  // While it is killed: its state folder forgets the sessions, so that it
  // starts again knowing none of the tokens it had issued.
  bool ForgetSessions();
  const Json::Value& Ready() const;
  pid_t Pid() const;  // -1 when not running
  std::string Output() const;  // what the program printed since its last start
  std::string ClientSettingsFile() const;
  int DomainServicePort() const;
  std::string Account(int index = 0) const;  // the world's accounts, in order
  std::string Password(int index = 0) const;
  // A start by URL protocol for the account: "vexor_kefu:token:...&name:
  // ...&from:..." with a token the simulator issues and `fields` behind;
  // "" when the simulator signs nobody in.
  std::string UrlCommand(int index, const std::string& fields);
  // The journal of every request so far (the control endpoint's entries:
  // "service", "method", "path", "query" [[name, value]...], "status" ...).
  Json::Value Journal() const;
  std::vector<Json::Value> JournalFor(int service, const std::string& path) const;
  bool ClearJournal();
  // Posts a command to the control endpoint ("/stream/stop" with
  // {"server": 0} ...); true when it answered 200.
  bool Command(const std::string& path, const Json::Value& command = Json::Value(Json::objectValue));
  // The route's next `times` answers (-1: every one) are the service's
  // refusal: its envelope with code 10004 and the message "busy".
  bool RefuseWithServiceCode(int service, const std::string& method, const std::string& path, int times);
  // The same, with the endpoint's JSON answer ({"reached": n} ...); null
  // when it did not answer 200 with JSON.
  Json::Value CommandAnswer(const std::string& path, const Json::Value& command = Json::Value(Json::objectValue));
  // The index of the device chain's stream server that serves `device`
  // (its auto id); -1 when none does.
  int StreamServerOf(int64_t device) const;
  // The logins stream server `server` admitted so far (a client's every
  // connection logs in once); -1 when the simulator does not answer.
  int StreamLogins(int server);
  // The record server's list queries from now on wait for
  // ReleaseRecordQueries (a minute at most), so that a test sees what the
  // client shows while its list is asked; true once the simulator took it.
  bool HoldRecordQueries();
  // No later list query is held, and the held ones are answered now (with
  // every other held answer: the simulator has one release).
  bool ReleaseRecordQueries();

 private:
  struct Program;
  std::unique_ptr<Program> program_;
};

struct ClientOptions {
  std::string display;          // the X display
  std::string serviceSettings;  // VEXOR_SERVICE_INI (the simulator's file)
  // Signs in at start by hand-over when not empty (the password goes to the
  // client's standard input, never on its command line); else the login
  // dialog opens.
  std::string account;
  std::string password;
  bool english = true;  // the client's own language setting ([Language] Type=2)
  // The welcome slides of a first start ([Start] FirstStart). Off by
  // default.
  bool firstStart = false;
  bool probe = true;  // VEXOR_TEST_PROBE=1
  std::string program;  // empty: the build's bin/vexor
  std::vector<std::pair<std::string, std::string>> environment;  // more variables
  // The data folder (ending with '/') at the first start: empty, a fresh
  // one of the client's own; else one the test made (an installation's).
  std::string dataFolder;
  // The runtime folder (ending with '/') when not empty: another client's,
  // as a second start of the same user shares it; else one of its own.
  std::string runtimeFolder;
  // The command-line argument of a start by URL protocol ("vexor_kefu:...")
  // when there is no account: the sign-in it carries instead.
  std::string urlCommand;
};

// bin/vexor in a process of its own, with a fresh data folder and a private
// (0700) runtime folder that its start after a Stop keeps.
class Client {
 public:
  Client();
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  bool Start(const ClientOptions& options, std::string* error);
  // SIGTERM, then SIGKILL after waitMs; the exit status (-1 for a signal).
  int Stop(int waitMs = 10000);
  bool Running();
  // After the client restarted itself (a logout asks its helper vexord to
  // end it and start it again): waits for this process to end and takes
  // the new one, found by its probe socket in the runtime folder. The new
  // process is not a child of the test; Stop ends it all the same.
  bool AdoptRestarted(int waitMs, std::string* error);
  pid_t Pid() const { return pid_; }
  std::string DataFolder() const;     // ends with '/'
  std::string RuntimeFolder() const;  // ends with '/'
  std::string Output() const;         // its standard output and error so far
  // The lines of its day logs in the data folder that contain `text`.
  std::vector<std::string> LogLines(const std::string& text) const;

 private:
  struct Folders;
  std::unique_ptr<Folders> folders_;
  pid_t pid_ = -1;
  bool adopted_ = false;  // pid_ is not a child of this process
  int runs_ = 0;
};

// The clients whose test probe listens in `runtimeFolder` now (each alive),
// in no order: the test's own and those started beside it (by the
// launcher, or by a client's helper after a logout).
std::vector<pid_t> ProbedClients(const std::string& runtimeFolder);

// The pictures the client's players decoded for one window and handed to
// it so far (the probe's "pictures"), and the size of the last decoded.
struct PictureCount {
  uint32_t window = 0;  // handle value
  uint64_t decoded = 0;
  uint64_t presented = 0;
  int width = 0;
  int height = 0;
};

// The connection to the client's test probe.
class Probe {
 public:
  // answerWaitMs: how long one answer is waited for (a starved client's
  // listener may take that long).
  explicit Probe(int answerWaitMs = 20000) : answerWaitMs_(answerWaitMs) {}
  ~Probe();
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;
  // Waits up to waitMs for the probe socket of process `pid`.
  bool Connect(const std::string& runtimeFolder, pid_t pid, int waitMs, std::string* error);
  void Close();
  // One request line; the answer's first line ("" when the connection is
  // gone); `more` takes the extra lines of "controls". The client answers
  // that its UI thread did not take a request in its time (a thread held
  // up on a loaded machine), or its answer does not come in answerWaitMs:
  // the request is asked again for a while (an answer not waited for, on a
  // fresh connection, so that it is never read as a later request's), and
  // a busy moment is not read as a control or window that is not there.
  std::string Request(const std::string& line, std::vector<std::string>* more = nullptr);

  std::optional<Control> Find(const std::string& name);
  std::optional<Control> FindText(const std::string& text);
  std::optional<std::string> Text(const std::string& name);
  std::optional<Control> Window(const std::string& windowClass);  // visible and rect
  std::vector<Control> Controls(const std::string& windowClass);
  // Every toolkit window, the most recent first (className, visible, rect,
  // window).
  std::vector<Control> Windows();
  // The window class of the window holding the keyboard focus ("" if none).
  std::string Focus();
  // The texts the client drew cut off since the last call (each cut once).
  std::vector<TextCut> TextCuts();
  // Of those, the cuts in a window of that class in a control of one of
  // those names or inside one ("HLExamListTitle/<LabelUI>").
  std::vector<TextCut> TextCutsIn(const std::string& windowClass, const std::vector<std::string>& names);
  // Every window the client's players drew into, in the order of their
  // first picture.
  std::vector<PictureCount> Pictures();
  // The bytes the client's one-minute replay buffers hold, all windows
  // together; nullopt when the client did not answer.
  std::optional<int64_t> ReplayBytes();
  // Shows the client's message box or tip `kind` with `text` (a STRING_
  // key or the text itself; see the client's shell/test_boxes.h); the
  // refusal in `error`.
  bool Raise(const std::string& kind, const std::string& text, std::string* error);

 private:
  int fd_ = -1;
  int answerWaitMs_;
  std::string path_;
  std::string pending_;
  bool ReadLine(std::string* line);
  // One try; `late` is set when the answer did not come in time and the
  // connection was opened afresh.
  std::string RequestOnce(const std::string& line, std::vector<std::string>* more, bool* late);
  bool Open();
};

// A whole run: X server, simulator, client and probe. Stops them all (and
// leaves the artefacts of a failed test) at destruction.
class Session {
 public:
  struct Options {
    std::string world = "demo";
    int width = 1920;
    int height = 1080;
    bool signIn = true;  // hand-over sign-in with account `account` of the world
    int account = 0;
    bool english = true;
    bool firstStart = false;  // see ClientOptions
    std::string program;      // see ClientOptions
    std::string dataFolder;   // see ClientOptions
    // More variables of the client's own (PATH ...); the simulator keeps
    // the test's.
    std::vector<std::pair<std::string, std::string>> environment;
    // Not empty: the client starts by URL protocol with a token of account
    // `account` (issued by the simulator), its business and domain, then
    // these fields ("&page:appcenter&subpage:...&param:..."); no sign-in
    // by hand-over.
    std::string urlFields;
    // The client records every text it draws cut (VEXOR_TEXT_CUTS=1), read
    // through Probe::TextCuts.
    bool textCuts = false;
    // False: the client's service settings are the simulator's without its
    // CA file, so the client does not trust the service's certificate.
    bool trustService = true;
    // Given: called with the port of the simulator's domain service once the
    // simulator runs; the client's service settings name the address it
    // returns as the domain service (a stand-in put between them).
    std::function<std::string(int simulatorsPort)> domainService;
  };
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool Start(const Options& options, std::string* error);
  // Start, then waits for the signed-in main window and its app centre
  // button and maximises it (the pages' filter rows and lists show whole).
  bool StartMaximised(const Options& options, std::string* error);
  // Stops the client and starts it again on the same X server, simulator
  // and folders (signIn: by hand-over as at the first start). `whileStopped`
  // runs in between: files the client kept can be changed there with no
  // client left to write them again (an input it had still to take, a
  // click on a group row, saves the tree's open groups).
  bool RestartClient(bool signIn, std::string* error, const std::function<void()>& whileStopped = {});
  // Client::AdoptRestarted and a new probe connection.
  bool AdoptRestartedClient(int waitMs, std::string* error);
  // From now on the probe (and every helper that reads it) talks to
  // another client on this session's X server that shares its folders,
  // process `pid` (one the launcher started); the session's own client
  // keeps running.
  bool ProbeOtherClient(pid_t pid, int waitMs, std::string* error);

  XServer& x() { return x_; }
  Screen& screen() { return screen_; }
  Simulator& sim() { return sim_; }
  Client& client() { return client_; }
  Probe& probe() { return probe_; }

  // A window of that class is up and visible.
  bool WaitForWindow(const std::string& windowClass, int waitMs = 60000);
  // The demonstration world offers a newer client at every start of the
  // login dialog: waits for that offer (CCheckUpdateDlg) and cancels it as
  // a user would; true without an offer when the client's check failed (its
  // request not answered in time on a loaded machine); false when neither
  // came or the offer did not close. (A client started again after a logout
  // on a loaded machine took more than 30 s.)
  bool DismissUpdateOffer(int waitMs = 60000);
  // The client's latest check for a newer version failed.
  bool UpdateCheckFailed() const;
  // The demonstration world's announcement (UpdatePopupDlg) comes after
  // every sign-in of the user's own, a while after the main window: waits
  // for it and closes it as a user does, so that it does not come up later
  // over what the test clicks; false when it did not come or did not close.
  bool DismissAnnouncement(int waitMs = 60000);
  // The settings dialog from the title bar's menu, as a user opens it: the
  // menu, then its settings item, each clicked again while what it opens
  // has not come (a click can be taken as a hover); true once the dialog's
  // tab buttons are laid out (its window shows before its first layout).
  bool OpenSettingsFromMenu(int waitMs = 30000);
  // The language switched as a user switches it: the settings dialog from
  // the menu, its other-settings tab, the language list's entry `entry` (as
  // the list names it, "简体中文" or "English"), then OK. False with the
  // step that did not happen in `problem`.
  bool SwitchLanguageInSettings(const std::string& entry, int waitMs, std::string* problem);
  // A control of that name is visible (with a non-empty rectangle).
  bool WaitForControl(const std::string& name, int waitMs = 30000);
  // That control as it shows once visible, waited for as WaitForControl;
  // nothing when it did not show. A single read of the probe may find
  // nothing on a loaded machine (the client's UI thread did not answer in
  // time): what a step goes on to use is read through this.
  std::optional<Control> ShownControl(const std::string& name, int waitMs = 30000);
  // Clicks a visible control through the X server at its centre, or where
  // another window leaves it uncovered, once its window is the mapped one
  // on top there (a window the client has just shown may not be mapped
  // yet). False when it is not shown or covered.
  bool Click(const std::string& name, int button = 1);
  bool DoubleClick(const std::string& name);
  // Clicks the centre of the visible control `name` of the window class
  // `windowClass` (a name other windows use too, as dialogs' close and OK
  // buttons), once it is placed; false when none is shown now.
  bool ClickIn(const std::string& windowClass, const std::string& name);
  // The same for the first visible control whose text starts with `text`
  // (tree rows, list rows), waited for up to waitMs.
  bool ClickText(const std::string& text, int waitMs = 30000);
  bool DoubleClickText(const std::string& text, int waitMs = 30000);
  // Opens the device tree along `path`: the chain's group (the row below
  // the company's root row, which opens the regions), then each group
  // below by a click, each level's row waited for before it is judged
  // open (the tree opens the groups it remembers open as it is built) and
  // a level already open left open; false (Problem() says which) when a
  // level did not show.
  bool OpenTreePath(const std::vector<std::string>& path);
  // Clicks the control (unless `click` is false), waits until it holds the
  // keyboard focus, deletes its text from the end (End, then BackSpace by
  // BackSpace) and types the text key by key, each key seen taken before
  // the next;
  // false (Problem() says why) when the field does not show the text.
  bool TypeInto(const std::string& name, const std::string& text, bool click = true);
  // Types the account and password into the login dialog and presses its
  // login button, all through the X server; a second attempt keeps the
  // account the field shows. False (Problem() says why) when a step was not
  // taken.
  bool SubmitLogin(const std::string& account, const std::string& password);
  // Why the last TypeInto, SubmitLogin, PickSplit or OpenTreePath failed.
  const std::string& Problem() const { return problem_; }
  // The texts of the visible controls of that name in the main window
  // (several rows share a name).
  std::set<std::string> ShownTexts(const std::string& name);
  // The shown control of that name in the main window whose top left lies
  // in `area` (a page: other pages of the main window hold controls of the
  // same names); nothing when none is shown there.
  std::optional<Control> ShownIn(const std::string& name, const Rect& area);
  // Clicks `button` until `shown` (a control it opens: a menu item) is
  // visible, waiting 5 s after each of up to three clicks; a
  // menu's button is clicked again only while the menu is still closed.
  // For a button that ignores a click until the client is ready for it (a
  // tab), not for one whose second click closes what the first opened.
  bool ClickUntilShown(const std::string& button, const std::string& shown, bool enabled = false);
  // Clicks `button`, which shows and hides a menu, once and waits up to
  // waitMs for its `item` to show (and be enabled, if asked): a second click
  // on a loaded machine, before the first one's menu showed, would close it.
  bool OpenMenu(const std::string& button, const std::string& item, bool enabled, int waitMs);
  // In the store picker (CStoreListDlg) a stores button opened, ticks the
  // whole chain (its top row's box) and saves; false when the picker or the
  // row did not show within waitMs, or the picker stayed open.
  bool ChooseWholeChainInStorePicker(int waitMs);
  // Opens the device tree's chain below its root, as a user does, unless
  // `firstRegion` (a row below it) shows already: once the device list has
  // loaded, the chain's group shows below the company's root row and a
  // click on it opens the regions.
  // False when the chain's rows did not come.
  bool OpenTheChainInTheTree(const std::string& firstRegion);
  // The live grid's cells (VideoWnd0, VideoWnd1 ...) as shown now.
  std::vector<Control> VideoCells();
  // Opens the chain's group in the device tree, the second row once the
  // device list has loaded (below the company's root row): a click on it
  // shows the regions. False when the rows did not come.
  bool OpenChainGroup(int waitMs = 30000);
  // Clicks the last visible row of the main window whose text starts with
  // `start`, once one shows within waitMs; false when none came.
  bool ClickLastRowStartingWith(const std::string& start, int waitMs);
  // That row, once one shows within waitMs.
  std::optional<Control> LastRowStartingWith(const std::string& start, int waitMs);
  // Picks the live grid's split of `cells` (1, 4, 9, 16 ...) through the
  // split button's menu; false (Problem() says why) when the menu or item
  // did not show.
  bool PickSplit(int cells);

  // A program folder of the test's own (beside the artefacts) that holds the
  // build's programs and files but `left` (a helper it starts: "vexord");
  // the path of its vexor, for Options::program; empty when it could not
  // be made.
  std::string ProgramFolderWithout(const std::string& left);
  // The same with a copy of its own of the entry `copied` (a folder is
  // copied whole), which the test may change; the program's path.
  std::string ProgramFolderWithCopyOf(const std::string& copied);
  // build/realapp-artifacts/<suite>.<test>/ (made on first use).
  std::string ArtifactFolder();
  // Saves the whole screen there as <name>.png; the path.
  std::string SaveScreen(const std::string& name);

  // The first visible, placed control whose text starts with `text`, once
  // one shows within waitMs.
  std::optional<Control> ShownText(const std::string& text, int waitMs);

 private:
  bool StartClient(bool signIn, std::string* error);
  // The simulator's client settings, or a copy without the CA file or with
  // another domain service as the options ask.
  std::string ClientServiceSettings();
  // Runs `input` and waits up to 12 s for `taken`.
  bool Taken(const std::function<void()>& input, const std::function<bool()>& taken);
  // The control and a point of it where its window is the one on top
  // (the centre when it is uncovered), waited for.
  bool Reachable(const std::string& name, Control* control, int* x, int* y);
  bool ReachablePoint(const Control& control, int* x, int* y);
  // ClickText (once) or DoubleClickText (twice).
  bool ClickTextTimes(const std::string& text, int waitMs, bool twice);
  // Clicks `control` (once or twice) where it is uncovered.
  bool ClickShown(const Control& control, bool twice);
  // Clicks the tree row of a group unless `below` (a row under it) shows
  // already, then waits for `below`.
  bool OpenGroupRow(const Control& row, const std::string& below);

  Options options_;
  std::string serviceSettings_;  // the client's, made once a start
  std::string settingsFolder_;   // where a copy of them is made, when one is
  std::string problem_;
  XServer x_;
  Screen screen_;
  Simulator sim_;
  Client client_;
  Probe probe_;
};

// The month grid of a date pop-up (the probe's "dropdown_calendar"): seven
// columns from Sunday and eight rows, the title row's columns 0 "<<",
// 1 "<", 5 ">" and 6 ">>", the days of the month shown from the third row.
Rect CalendarTitleCell(const Rect& grid, int column);
// The open date pop-up's grid, waited for; none when no pop-up opened.
std::optional<Control> WaitForCalendarGrid(Probe& probe, int waitMs = 10000);
Rect CalendarDayCell(const Rect& grid, int year, int month, int day);

// The value of `key` in a journal entry: its query, else its form body
// (decoded); empty when neither holds it.
std::string RequestValue(const Json::Value& entry, const std::string& key);

// The demonstration world as `edit` changes it, written to `path`: the path,
// or empty when the world did not read or the file was not written.
std::string EditedDemoWorld(const std::string& path, const std::function<void(Json::Value&)>& edit);

// Whether `shown` holds a web page's table on white: mostly white, give or
// take the scaler's rounding, with text and rules in more than a few colours
// (not a blank or black area).
bool ShowsTableOnWhite(const Image& shown);

// A table the portal page reported drawing (its reports reach the website
// service's "/portal/event"): its title, column names and rows.
struct PortalTable {
  std::string title;
  Json::Value columns;
  Json::Value rows;
};
// The last table titled `title` the page reported; none before it drew one.
std::optional<PortalTable> LastPortalTable(Simulator& sim, const std::string& title);

// A running process (not a zombie) whose program file is named `program`
// that `ancestor` started, itself or through processes of its own
// (the client's bin/evhost, that one's web process); -1 when none.
pid_t DescendantProcess(pid_t ancestor, const std::string& program);

}  // namespace realapp
