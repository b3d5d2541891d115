/*
 * Runs a client program the way a user would, on an X display of its own and against a simulator
 * process, and reads back what the client shows. A Session starts the X server, the screen, the
 * simulator and the client in that order, then connects the Probe, whose socket name holds the
 * client's process id. Input and answers take separate ways: clicks and keys go through the Screen
 * to the X display, while places, texts and visibility come back as lines over the probe's socket.
 * The client works in its own time, so the steps poll with WaitUntil for an effect they can see.
 * The destructor saves the evidence of a failed test while the processes still run, then takes
 * them down.
 */
#include "realapp_harness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "cloudsim/services.h"
#include "sim_start.h"
#include "vexor/base/listen_port.h"
#include "vexor/testsupport/private_x_server.h"
#include "vexor/testsupport/proc_stat.h"

// POSIX leaves the declaration of environ to the program; EnvironmentWith reads the inherited
// variables through it.
extern char** environ;

namespace realapp {
namespace {

using Clock = std::chrono::steady_clock;

// mkdtemp writes the folder's final name over the six X characters in place, so the pattern has to
// be a writable string. The folder is open to its owner alone, and the path comes back without a
// '/' at its end; an empty string means it could not be made.
std::string FreshFolder(const std::string& prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + ".XXXXXX";
  if (!mkdtemp(pattern.data())) return "";
  return pattern;
}

// An empty path, which FreshFolder gives on failure, is left alone. Errors are dropped because
// this runs in destructors, where a file that cannot be removed must not throw.
void RemoveFolder(const std::string& path) {
  std::error_code ec;
  if (!path.empty()) std::filesystem::remove_all(path, ec);
}

// The screenshot a failed run leaves (Session's destructor), without ".png".
constexpr char kFailureScreen[] = "at-failure";
// The probe's answer when the client's UI thread did not take a request
// within the probe's own time, and how long such a request is asked again.
constexpr char kProbeBusyAnswer[] = "error the client's UI thread did not answer";
constexpr int kProbeBusyWaitMs = 60000;
// How long a row of the device tree may take to show, the tree's own after
// a sign-in or the rows below a group after a click on it.
constexpr int kTreeRowWaitMs = 30000;
// How long a menu's button's click may take to show the menu on a loaded
// machine.
constexpr int kMenuWaitMs = 30000;
// The longest a record list query is held for a test.
constexpr int kRecordQueryHoldMs = 60000;

// `folder` (ending with '/') of an earlier run: one a failed run left
// becomes "<folder without its '/'>.failed/" (replacing an older one);
// any other goes.
void KeepOrRemoveEarlierArtifacts(const std::string& folder) {
  std::error_code ec;
  // The failure screenshot is the mark that decides: the destructor of Session writes it when the
  // test has failed, so a folder without it came from a run that passed or was cut short.
  if (!std::filesystem::exists(folder + kFailureScreen + ".png", ec)) {
    RemoveFolder(folder);
    return;
  }
  // The final '/' is cut before the suffix goes on: "out/Suite.Test/" becomes
  // "out/Suite.Test.failed". The older kept folder is removed first, since a rename onto a folder
  // with files in it fails.
  const std::string kept = folder.substr(0, folder.size() - 1) + ".failed";
  RemoveFolder(kept);
  std::filesystem::rename(folder, kept, ec);
  // When the move fails the folder is removed after all, so that the new run's files do not mix
  // with those of the earlier one.
  if (ec) RemoveFolder(folder);
}

// A file that cannot be opened gives an empty text, the same as an empty file.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits for `pid` to end within waitMs; its exit status (-1 for a signal),
// or -2 when it is still running.
int WaitForExit(pid_t pid, int waitMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  while (true) {
    int status = 0;
    // WNOHANG makes waitpid return 0 while the process still runs. When it has ended this call
    // also reaps it, after which the system may give the same id to another process, so callers
    // must not use the id again.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // waitpid fails when the process is not a child of this one or was reaped earlier. No amount
    // of waiting would change that, so the wait ends at once.
    if (done < 0) return -1;
    if (Clock::now() >= deadline) return -2;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// SIGTERM, then SIGKILL when it outlives waitMs.
int StopProcess(pid_t pid, int waitMs) {
  // kill() takes 0 as the caller's own process group and -1 as every process it may signal, so an
  // id that stands for "no process" must not get as far as the calls below.
  if (pid <= 0) return 0;
  kill(pid, SIGTERM);
  const int status = WaitForExit(pid, waitMs);
  if (status != -2) return status;
  // SIGKILL cannot be caught or ignored. The wait after it reaps the process, which would
  // otherwise stay as a zombie; its result is dropped, because -1 already says that the process
  // had to be killed.
  kill(pid, SIGKILL);
  WaitForExit(pid, 5000);
  return -1;
}

// The pointers lead into the strings of `texts` and end with the null that argv and envp need. The
// caller has to keep the vector alive and unchanged while they are in use, which is why it is
// taken by a non-const reference and not as a temporary.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The process's environment with `names` replaced or added.
std::vector<std::string> EnvironmentWith(const std::vector<std::pair<std::string, std::string>>& set) {
  std::vector<std::string> out;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string text = *entry;
    // An entry without '=' is compared whole, because find then gives npos and substr takes the
    // full text.
    const std::string name = text.substr(0, text.find('='));
    bool replaced = false;
    for (const auto& [key, value] : set) replaced = replaced || key == name;
    if (!replaced) out.push_back(text);
  }
  for (const auto& [key, value] : set) out.push_back(key + "=" + value);
  return out;
}

// Reads left, top, right and bottom and leaves the stream just behind them, so a caller can go on
// with the fields that follow or read several rectangles in a row, as TextCuts does.
bool ParseRect(std::istringstream& in, Rect* rect) {
  return static_cast<bool>(in >> rect->left >> rect->top >> rect->right >> rect->bottom);
}

// Undoes the escapes that keep an answer on one line: a backslash before 'n' or 'r' stands for a
// line feed or a carriage return, and before another character for that character itself, so two
// backslashes give one. A single backslash at the very end is kept as it is.
std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[++i];
      out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Reads the answer to "find" and "findtext": "ok 1 1 0 10 20 110 44 ..." is a control that is
// visible, enabled and not selected, with its rectangle from 10,20 to 110,44. The answer carries
// no class, name or text, so those members stay empty.
std::optional<Control> ParseControl(const std::string& answer) {
  if (answer.rfind("ok ", 0) != 0) return std::nullopt;
  std::istringstream in(answer.substr(3));
  int visible = 0, enabled = 0, selected = 0;
  Control control;
  if (!(in >> visible >> enabled >> selected) || !ParseRect(in, &control.rect)) return std::nullopt;
  // The window and the focus come last and are not required: an answer that ends after the
  // rectangle is still accepted, and its control counts as not focused.
  int focused = 0;
  in >> control.window >> focused;
  control.focused = focused != 0;
  control.visible = visible != 0;
  control.enabled = enabled != 0;
  control.selected = selected != 0;
  return control;
}

// Gives "Suite.Test", which names the test's artefact and program folders. Outside a running test
// googletest has no current test, and "no-test" stands in so that the paths stay valid.
std::string TestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!info) return "no-test";
  return std::string(info->test_suite_name()) + "." + info->name();
}

// Failed() covers fatal and non-fatal failures alike. The answer is useful to a Session's
// destructor because googletest still has the test as the current one while its fixture and locals
// are destroyed.
bool CurrentTestFailed() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return info && info->result() && info->result()->Failed();
}

}  // namespace

// The condition is looked at once even with a wait of 0, and once more after the deadline, so a
// change during the last sleep still counts. A condition that itself takes long is not
// interrupted, so the whole call can outlast waitMs. Conditions may act as well as look, as the
// one in OpenSettingsFromMenu does.
bool WaitUntil(const std::function<bool()>& condition, int waitMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  while (Clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

// `done` is asked before the first act, so nothing is done when the goal is already met. With
// waitMs 10000 and actWaitMs 3000, a quick act is repeated at about 0, 3, 6 and 9 seconds, and the
// last wait is cut to the one second left.
bool RepeatUntil(const std::function<void()>& act, const std::function<bool()>& done, int waitMs, int actWaitMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  while (!done()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    act();
    if (WaitUntil(done, static_cast<int>(std::min<int64_t>(left, actWaitMs)))) return true;
  }
  return true;
}

// The extension is given with its dot, as path::extension() returns it. Sub-folders are not
// searched, and the order of a directory listing is unspecified, so with several matches it is
// open which one is read. An empty file gives an empty string; nullopt means no match or no such
// folder.
std::optional<std::string> FirstFileEndingWith(const std::string& folder, const std::string& extension) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() != extension) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  return std::nullopt;
}

// The command goes through the shell, and what it prints on standard output is returned. Its exit
// status is dropped, so a command that failed silently looks like one that had nothing to say.
std::string CommandOutput(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  pclose(pipe);
  return output;
}

// Besides its use in messages, this text is part of the key by which the gallery tells windows
// apart, so a window that moves or changes its size counts as another one there.
std::string Rect::Text() const {
  return std::to_string(left) + "," + std::to_string(top) + "-" + std::to_string(right) + "," +
         std::to_string(bottom) + " (" + std::to_string(Width()) + "x" + std::to_string(Height()) + ")";
}

// ---------------------------------------------------------------- Image

size_t Image::DiffersFrom(const Image& other) const {
  // Images of different sizes count as different in each pixel of this one. The loop below uses
  // one index for both images and needs them equally large.
  if (width != other.width || height != other.height) return pixels.size();
  size_t count = 0;
  for (size_t i = 0; i < pixels.size(); ++i) count += pixels[i] != other.pixels[i] ? 1 : 0;
  return count;
}

// Counts exact pixel values, so two shades that look the same are two colours. Callers use it to
// tell a painted area from a blank one.
size_t Image::DistinctColours() const { return std::set<uint32_t>(pixels.begin(), pixels.end()).size(); }

// The part of the pixels, from 0 to 1, that lie near `colour`, with the tolerance applied to red,
// green and blue separately. For white and a tolerance of 8, 0xF7F7F7 is near (255 - 247 = 8) and
// 0xF6FFFF is not, as its red is 9 away. An empty image gives 0 and avoids a division by zero.
double Image::Share(uint32_t colour, int tolerance) const {
  if (Empty()) return 0;
  const auto near = [&](uint32_t pixel) {
    for (int shift : {0, 8, 16}) {
      if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) > tolerance)
        return false;
    }
    return true;
  };
  return static_cast<double>(std::count_if(pixels.begin(), pixels.end(), near)) / static_cast<double>(pixels.size());
}

namespace {

// Brightness from 0 to 255 in whole numbers, with red, green and blue weighted 3, 6 and 1 out of
// ten: white gives 255, pure green 153, pure red 76 and pure blue 25.
int LumaOf(uint32_t p) { return (((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10; }

}  // namespace

int Image::LumaAt(int x, int y) const { return LumaOf(At(x, y)); }

// The first and last row holding at least one inked pixel, both inclusive, or -1 and -1 when there
// is none; blank rows between them do not matter. For light text on a dark ground ink is
// brightness `luma` or more, for dark text it is less than `luma`.
std::pair<int, int> Image::RowsOfInk(int luma, bool light) const {
  const auto inked = [&](uint32_t p) {
    const int value = LumaOf(p);
    return light ? value >= luma : value < luma;
  };
  int first = -1, last = -1;
  for (int y = 0; y < height; ++y) {
    const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(y) * width;
    if (std::none_of(row, row + width, inked)) continue;
    if (first < 0) first = y;
    last = y;
  }
  return {first, last};
}

// Groups the columns that hold dark pixels into spans with inclusive ends, from left to right. An
// image without ink gives an empty list.
std::vector<std::pair<int, int>> Image::ColumnsOfInk(int luma, int space) const {
  const auto inked = [&](int x) {
    for (int y = 0; y < height; ++y) {
      if (LumaAt(x, y) < luma) return true;
    }
    return false;
  };
  std::vector<std::pair<int, int>> spans;
  for (int x = 0; x < width; ++x) {
    if (!inked(x)) continue;
    // `space` is the largest step between two inked columns that still joins them. With ink in
    // columns 3, 4 and 7, a space of 3 gives the one span 3 to 7, since 7 - 4 = 3, while a space
    // of 2 gives 3 to 4 and 7 to 7.
    if (!spans.empty() && x - spans.back().second <= space) {
      spans.back().second = x;
    } else {
      spans.emplace_back(x, x);
    }
  }
  return spans;
}

bool Image::SavePng(const std::string& path) const {
  if (Empty()) return false;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // The row buffer is made before setjmp: libpng reports an error by jumping back there, and such
  // a jump must not pass over the construction or destruction of a C++ object.
  std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
  // Reached a second time when a libpng call below fails, with setjmp then returning non-zero. The
  // one branch therefore cleans up both after a failed creation and after an error in the middle
  // of writing.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t pixel = At(x, y);
      // A pixel is 0xRRGGBB and the casts keep the low eight bits: 0x102030 is written as the
      // bytes 0x10, 0x20, 0x30.
      row[x * 3] = static_cast<unsigned char>(pixel >> 16);
      row[x * 3 + 1] = static_cast<unsigned char>(pixel >> 8);
      row[x * 3 + 2] = static_cast<unsigned char>(pixel);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // fclose writes out what is still buffered, so a full disk may show here for the first time; its
  // result decides whether the picture counts as saved.
  return std::fclose(file) == 0;
}

// The way back from SavePng: the pixels become 0xRRGGBB again with the top byte zero. `image` is
// touched after the whole file has been read, so it keeps its old content on failure.
bool LoadPng(const std::string& path, Image* image) {
  png_image reader{};
  reader.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&reader, path.c_str())) return false;
  // The format is set before the buffer is sized, because PNG_IMAGE_SIZE works from it; libpng
  // converts palette or grey files to three bytes a pixel by itself.
  reader.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(reader));
  if (!png_image_finish_read(&reader, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&reader);
    return false;
  }
  image->width = static_cast<int>(reader.width);
  image->height = static_cast<int>(reader.height);
  image->pixels.assign(static_cast<size_t>(image->width) * image->height, 0);
  for (size_t i = 0; i < image->pixels.size(); ++i) {
    image->pixels[i] = (uint32_t{rgb[i * 3]} << 16) | (uint32_t{rgb[i * 3 + 1]} << 8) | rgb[i * 3 + 2];
  }
  return true;
}

// ---------------------------------------------------------------- XServer

XServer::XServer() = default;
XServer::~XServer() { Stop(); }

bool XServer::Start(int width, int height, std::string* error) {
  Stop();
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // Without -noreset an X server resets itself when its last client disconnects, which could
  // happen between the end of one client and the start of the next.
  server_ = std::make_unique<vextest::PrivateXServer>(screen, std::vector<std::string>{"-noreset"});
  // An empty display is the sign that the server did not start. Its message has to be copied
  // before Stop() destroys the object that holds it.
  if (server_->display.empty()) {
    *error = server_->error();
    Stop();
    return false;
  }
  display_ = server_->display;
  return true;
}

void XServer::Stop() {
  server_.reset();
  display_.clear();
}

pid_t XServer::Pid() const { return server_ ? server_->pid() : -1; }

// ---------------------------------------------------------------- Simulator

// The ports of a killed simulator, bound (never listening) until it listens
// again: connections to them are refused as to a service that is down, and
// no other program on the machine takes one of them meanwhile, nor while the
// start again gets as far as its listeners (which bind beside the held TCP
// ports).
class PortHold {
 public:
  ~PortHold() { Release(); }
  // Every port of the simulator's state file that can be had (one still
  // closing on the machine cannot, and is free again soon); false without
  // the file.
  bool Take(const std::string& stateFile) {
    // The state file outlives the killed process and is the source of its port numbers, so the new
    // process can find the same ports again.
    std::ifstream in(stateFile);
    Json::Value state;
    Json::CharReaderBuilder builder;
    std::string problems;
    if (!in || !Json::parseFromStream(builder, in, &state, &problems)) return false;
    std::vector<int> tcp;
    for (const std::string& index : state["services"].getMemberNames()) tcp.push_back(state["services"][index].asInt());
    const Json::Value& chain = state["chain"];
    for (const Json::Value& port : {state["control"], state["record"], chain["list"], chain["entry"], chain["media"],
                                    chain["rtmp"]})
      tcp.push_back(port.asInt());
    for (const Json::Value& port : chain["streams"]) tcp.push_back(port.asInt());
    // The entry port is held twice, as a datagram port here and as a TCP port with the others,
    // because the two are separate in the system and are let go at different moments.
    HoldDatagram(chain["entry"].asInt());
    for (const int port : tcp) {
      if (const int fd = vexbase::HoldLoopbackPort(port); fd >= 0) tcpSockets_.push_back(fd);
    }
    return true;
  }
  // The datagram port goes before the start again, whose entry server binds
  // it alone.
  void ReleaseDatagrams() { CloseAll(&udpSockets_); }
  void Release() {
    CloseAll(&udpSockets_);
    CloseAll(&tcpSockets_);
  }

 private:
  void HoldDatagram(int port) {
    // A field absent from the state file reads as 0, and binding port 0 would take some free port
    // of the system's choice.
    if (port <= 0) return;
    // SOCK_CLOEXEC keeps the socket out of programs started later. A copy inherited by one of them
    // would go on holding the port after it is closed here.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      return;
    }
    udpSockets_.push_back(fd);
  }
  static void CloseAll(std::vector<int>* sockets) {
    for (const int fd : *sockets) close(fd);
    // Emptied because Release() runs again in the destructor: by then a closed number may belong
    // to another open file.
    sockets->clear();
  }
  std::vector<int> udpSockets_;
  std::vector<int> tcpSockets_;
};

// One simulator across its kills and restarts. The world, the state folder and the held ports
// belong to this object and not to the process, so Launch can run again with the same world and
// the same state; the folder goes when the object does.
struct Simulator::Program {
  std::string world;
  PortHold ports;  // while it is killed
  std::string state = FreshFolder("realapp-simulator");  // its state folder, for a start again
  cloudsim::testing::ProgramProcess process;

  ~Program() {
    // The process ends before its state folder is removed, since a running one could still write
    // there.
    process.Stop();
    RemoveFolder(state);
  }
  bool Launch(std::string* error) {
    // The demonstration world's morning tour would start by itself in every
    // client signed in during its hours, whatever the run is about.
    return process.Launch(world, {"--no-auto-tours", "--state-dir", state}, error);
  }
};

Simulator::Simulator() = default;
Simulator::~Simulator() { Stop(); }

bool Simulator::Start(const std::string& world, std::string* error) {
  Stop();
  // A text without '/' is the name of one of the simulator's own worlds, such as "demo"; one with
  // '/' is taken as a path, which is how a file written by EditedDemoWorld gets in. A file in the
  // current folder therefore needs "./" before its name.
  const std::string file = world.find('/') == std::string::npos ? cloudsim::testing::WorldFile(world) : world;
  program_ = std::make_unique<Program>();
  program_->world = file;
  if (!program_->Launch(error)) {
    program_.reset();
    return false;
  }
  return true;
}

// Unlike Stop(), this keeps program_, because StartAgain needs its world, state folder and held
// ports. The ports can be bound once the process no longer has them, hence the wait between the
// signal and Take().
bool Simulator::Kill() {
  if (!program_ || program_->process.pid() <= 0) return false;
  if (kill(program_->process.pid(), SIGKILL) != 0 || program_->process.WaitForExit() != -1) return false;
  return program_->ports.Take(program_->state + "/state.json");
}

bool Simulator::StartAgain(std::string* error) {
  if (!program_) {
    if (error) *error = "no simulator was started";
    return false;
  }
  program_->ports.ReleaseDatagrams();
  const bool started = program_->Launch(error);
  // The TCP ports are held through the whole launch and let go afterwards whether it succeeded or
  // not, so no held socket is left beside a running simulator.
  program_->ports.Release();
  return started;
}

// Meant for the time between Kill and StartAgain and refused while a process is there. A session
// file that does not exist is no error: remove() sets the error code for real failures only.
bool Simulator::ForgetSessions() {
  if (!program_ || program_->process.pid() > 0) return false;
  std::error_code ec;
  std::filesystem::remove(program_->state + "/sessions.txt", ec);
  return !ec;
}

void Simulator::Stop() {
  if (program_) program_->process.Stop();
  program_.reset();
}

// Without a simulator this returns a null value that lives as long as the program. Looking up a
// member in it gives null again, and null reads as an empty string, so the accessors below need no
// check of their own.
const Json::Value& Simulator::Ready() const {
  static const Json::Value none;
  return program_ ? program_->process.Ready() : none;
}

pid_t Simulator::Pid() const { return program_ ? program_->process.pid() : -1; }
std::string Simulator::Output() const { return program_ ? program_->process.Output() : std::string(); }

std::string Simulator::ClientSettingsFile() const { return Ready()["client_settings"].asString(); }
int Simulator::DomainServicePort() const {
  const std::string url = Ready()["domain_service"].asString();
  return std::atoi(url.substr(url.rfind(':') + 1).c_str());
}
std::string Simulator::Account(int index) const { return Ready()["accounts"][index]["account"].asString(); }
std::string Simulator::Password(int index) const { return Ready()["accounts"][index]["password"].asString(); }

namespace {

// The control endpoint's host and port from its base address.
bool ControlAddress(const Json::Value& ready, std::string* host, int* port) {
  const std::string url = ready["control"].asString();
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) return false;
  const std::string rest = url.substr(scheme + 3);
  const size_t colon = rest.find(':');
  if (colon == std::string::npos) return false;
  *host = rest.substr(0, colon);
  *port = std::atoi(rest.c_str() + colon + 1);
  return *port > 0;
}

}  // namespace

// No simulator, a failed request and a body that does not parse give an empty list, just as a
// journal without entries does, so an empty result alone does not prove that the client asked for
// nothing.
Json::Value Simulator::Journal() const {
  std::string host;
  int port = 0;
  if (!ControlAddress(Ready(), &host, &port)) return Json::Value(Json::arrayValue);
  httplib::Client http(host, port);
  const httplib::Result answer = http.Get("/journal");
  Json::Value list(Json::arrayValue);
  if (!answer || answer->status != 200) return list;
  Json::CharReaderBuilder builder;
  std::string problems;
  std::istringstream in(answer->body);
  // A fresh array is returned here because a failed parse may leave part of its work in `list`.
  if (!Json::parseFromStream(builder, in, &list, &problems)) return Json::Value(Json::arrayValue);
  return list;
}

// Matches the path exactly and keeps the journal's order, on which LastPortalTable depends. The
// whole journal is fetched anew by this call, so in a polling loop it is one request a round.
std::vector<Json::Value> Simulator::JournalFor(int service, const std::string& path) const {
  std::vector<Json::Value> found;
  for (const Json::Value& entry : Journal()) {
    if (entry["service"].asInt() == service && entry["path"].asString() == path) found.push_back(entry);
  }
  return found;
}

bool Simulator::ClearJournal() { return Command("/journal/clear"); }

namespace {

struct ControlAnswer {
  int status = 0;  // 0: no answer
  std::string body;
};

// Opens a connection for this one command and passes the HTTP status on without judging it.
// Command and CommandAnswer both take 200 as the sign of success, and status 0 covers a missing
// address as well as a missing answer.
ControlAnswer PostControlCommand(const Json::Value& ready, const std::string& path, const Json::Value& command) {
  std::string host;
  int port = 0;
  if (!ControlAddress(ready, &host, &port)) return ControlAnswer{};
  httplib::Client http(host, port);
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  const httplib::Result answer = http.Post(path, Json::writeString(writer, command), "application/json");
  return answer ? ControlAnswer{answer->status, answer->body} : ControlAnswer{};
}

}  // namespace

bool Simulator::Command(const std::string& path, const Json::Value& command) {
  return PostControlCommand(Ready(), path, command).status == 200;
}

bool Simulator::RefuseWithServiceCode(int service, const std::string& method, const std::string& path, int times) {
  Json::Value fault(Json::objectValue);
  fault["service"] = service;
  fault["method"] = method;
  fault["path"] = path;
  fault["kind"] = "service-code";
  fault["code"] = 10004;
  fault["msg"] = "busy";
  fault["times"] = times;
  // True says that the simulator took the fault, not that a request has met it yet.
  return Command("/fault", fault);
}

// Signs the account in at the simulator and builds a command line argument with the token it got.
// `fields` goes on unchanged behind the last value, so it has to start with '&' and have its own
// values encoded already. An empty result means there was no token, which StartClient reports as
// an error.
std::string Simulator::UrlCommand(int index, const std::string& fields) {
  Json::Value account(Json::objectValue);
  account["account"] = Account(index);
  const Json::Value answer = CommandAnswer("/sign_in", account);
  const std::string token = answer.get("token", "").asString();
  if (token.empty()) return "";
  // The fields are cut at '&' and then decoded: a value is percent-encoded.
  const auto encoded = [](const std::string& text) {
    std::string out;
    // The bytes are taken as unsigned because isalnum is undefined for negative values and because
    // %02X must give two digits. "Harbour City" becomes "Harbour%20City", and a letter of two
    // UTF-8 bytes becomes two escapes.
    for (unsigned char c : text) {
      if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '@') {
        out += static_cast<char>(c);
      } else {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", c);
        out += hex;
      }
    }
    return out;
  };
  return "vexor_kefu:token:" + token + "&name:" + encoded(answer.get("business", "").asString()) +
         "&from:" + encoded(answer.get("domain", "").asString()) + fields;
}

Json::Value Simulator::CommandAnswer(const std::string& path, const Json::Value& command) {
  const ControlAnswer answer = PostControlCommand(Ready(), path, command);
  Json::Value parsed;
  // A null value stands alike for no answer, a refusal and a body that is not JSON. Callers look
  // for the member they need: UrlCommand ends up with an empty token, StreamLogins with -1.
  if (answer.status != 200) return parsed;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream body(answer.body);
  if (!Json::parseFromStream(builder, body, &parsed, &errors)) return Json::Value();
  return parsed;
}

// The result is the position of the first stream server whose list holds the device, counted from
// 0, so -1 and not 0 means that none has it.
int Simulator::StreamServerOf(int64_t device) const {
  const Json::Value& servers = Ready()["device_chain"]["stream_servers"];
  for (Json::ArrayIndex i = 0; i < servers.size(); ++i) {
    for (const Json::Value& served : servers[i]["devices"]) {
      if (served.asInt64() == device) return static_cast<int>(i);
    }
  }
  return -1;
}

int Simulator::StreamLogins(int server) {
  Json::Value command(Json::objectValue);
  command["server"] = server;
  const Json::Value answer = CommandAnswer("/stream/logins", command);
  // -1 keeps a question that got no usable answer apart from a server with 0 logins.
  return answer.isObject() && answer["logins"].isInt() ? answer["logins"].asInt() : -1;
}

bool Simulator::HoldRecordQueries() {
  Json::Value hold(Json::objectValue);
  hold["delay_ms"] = kRecordQueryHoldMs;
  return Command("/record/hold", hold);
}

bool Simulator::ReleaseRecordQueries() {
  Json::Value none(Json::objectValue);
  none["delay_ms"] = 0;
  // The delay goes back to 0 before the release, so that a query arriving between the two commands
  // is not held anew.
  return Command("/record/hold", none) && Command("/release");
}

// Compares with the first grab and not with the one just before, so a slow change adds up. More
// than a fiftieth of the pixels has to differ: in an area of 200 by 100 that is more than 400 of
// 20000, which a blinking caret or a clock's digit does not reach.
bool Screen::Moves(const Rect& area, int ms) {
  const Image start = Grab(area);
  return WaitUntil([&] { return Grab(area).DiffersFrom(start) > start.pixels.size() / 50; }, ms);
}

// ---------------------------------------------------------------- Client

struct Client::Folders {
  // The destructor removes this folder alone. The data and runtime folders lie inside it unless
  // the options name others, and folders given by the caller stay.
  std::string root;
  std::string data;
  std::string runtime;
  std::string output;
  ~Folders() { RemoveFolder(root); }
};

Client::Client() = default;
Client::~Client() { Stop(); }

bool Client::Start(const ClientOptions& options, std::string* error) {
  Stop();
  // The folders are made at the first start and kept for later ones, so a restarted client finds
  // what it saved. The folder options of a later start are not looked at.
  if (!folders_) {
    auto folders = std::make_unique<Folders>();
    folders->root = FreshFolder("vexor-realapp");
    if (folders->root.empty()) {
      *error = "no temporary folder";
      return false;
    }
    // Folders given in the options have to end with '/', because file names are simply added
    // behind them.
    folders->data = options.dataFolder.empty() ? folders->root + "/data/" : options.dataFolder;
    folders->runtime = options.runtimeFolder.empty() ? folders->root + "/run/" : options.runtimeFolder;
    std::filesystem::create_directories(folders->data);
    if (options.runtimeFolder.empty() && mkdir(folders->runtime.c_str(), 0700) != 0) {
      *error = "cannot make the runtime folder";
      return false;
    }
    // Taken over once everything in it exists. After a failure above, the local object removes the
    // half-made folder, and the next start tries again from the beginning.
    folders_ = std::move(folders);
  }
  ++runs_;
  // Each run writes a file of its own, so Output() tells of the latest client and a restart does
  // not wipe what the earlier one printed.
  folders_->output = folders_->root + "/output-" + std::to_string(runs_) + ".txt";
  if (!std::filesystem::exists(folders_->data + "login.ini")) {
    // The client's own settings of its start, in the data folder's login
    // settings: [Language] Type (1 Chinese, 2 English) and [Start]
    // FirstStart. A restart keeps what the client saved there.
    std::ofstream login(folders_->data + "login.ini");
    if (options.english) login << "[Language]\nType=2\n";
    if (!options.firstStart) login << "[Start]\nFirstStart=0\n";
  }
  std::vector<std::pair<std::string, std::string>> set{{"DISPLAY", options.display},
                                                       {"VEXOR_DATA_DIR", folders_->data},
                                                       {"VEXOR_RUNTIME_DIR", folders_->runtime},
                                                       {"VEXOR_SERVICE_INI", options.serviceSettings}};
  if (options.probe) set.emplace_back("VEXOR_TEST_PROBE", "1");
  set.insert(set.end(), options.environment.begin(), options.environment.end());
  std::vector<std::string> env = EnvironmentWith(set);
  std::vector<char*> envp = Pointers(env);
  const std::string program = options.program.empty() ? std::string(VEXOR_PROGRAM) : options.program;
  std::vector<std::string> args{program};
  // The account goes on the command line with "-" in the password's place, and the password
  // follows over standard input, because other processes can read a command line. When both are
  // given, the account wins over the URL command.
  if (!options.account.empty()) {
    args.push_back("normalLoginFull:" + options.account + ",-");
  } else if (!options.urlCommand.empty()) {
    args.push_back(options.urlCommand);
  }
  std::vector<char*> argv = Pointers(args);

  int input[2];
  if (pipe(input) != 0) {
    *error = "no pipe for the client";
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, input[0]);
  // The child must not keep the writing end of its own input pipe, or it would wait for more input
  // for ever and not see the end that the close below gives it.
  posix_spawn_file_actions_addclose(&actions, input[1]);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, folders_->output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // Standard error is made a copy of the open output file instead of being opened a second time,
  // so both share one position and do not overwrite each other.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(input[0]);
  // posix_spawn returns the error number instead of setting errno, so that number is what strerror
  // gets.
  if (spawned != 0) {
    close(input[1]);
    pid_ = -1;
    *error = "cannot start " + program + ": " + std::strerror(spawned);
    return false;
  }
  if (!options.account.empty()) {
    const std::string line = options.password + "\n";
    const ssize_t written = write(input[1], line.data(), line.size());
    if (written != static_cast<ssize_t>(line.size())) *error = "the password did not reach the client";
  }
  // Closing the writing end ends the client's standard input: it reads the password line and then
  // the end, or the end at once when there is no account.
  close(input[1]);
  return true;
}

namespace {

// Alive and not a zombie (a process of another parent is reaped by it).
bool ProcessAlive(pid_t pid) {
  // Signal 0 delivers nothing and just tests whether the process exists and may be signalled. A
  // zombie passes that test, which is why its state is read below.
  if (pid <= 0 || kill(pid, 0) != 0) return false;
  const std::optional<vextest::ProcStat> stat = vextest::ReadProcStat(vextest::ProcFolder(pid));
  // When the state cannot be read, the answer of kill() stands and the process counts as alive.
  return !stat || stat->state != 'Z';
}

}  // namespace

std::vector<pid_t> ProbedClients(const std::string& runtimeFolder) {
  std::vector<pid_t> found;
  const std::string prefix = "test-probe-";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(runtimeFolder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    // The process id is read from the socket's file name: for "test-probe-1234.sock" atoi stops at
    // the dot and gives 1234. A client that was killed may leave its socket behind, so the process
    // is checked as well.
    const pid_t pid = static_cast<pid_t>(std::atoi(name.c_str() + prefix.size()));
    if (ProcessAlive(pid)) found.push_back(pid);
  }
  return found;
}

int Client::Stop(int waitMs) {
  if (pid_ <= 0) return 0;
  int status = 0;
  // An adopted client is not a child of this process, so waitpid cannot be used: its end is seen
  // by polling, and its exit status stays unknown. 0 then means that it ended in time and -1 that
  // it had to be killed.
  if (adopted_) {
    kill(pid_, SIGTERM);
    if (!WaitUntil([&] { return !ProcessAlive(pid_); }, waitMs)) {
      kill(pid_, SIGKILL);
      WaitUntil([&] { return !ProcessAlive(pid_); }, 5000);
      status = -1;
    }
  } else {
    status = StopProcess(pid_, waitMs);
  }
  pid_ = -1;
  adopted_ = false;
  return status;
}

bool Client::Running() {
  if (pid_ <= 0) return false;
  if (adopted_) return ProcessAlive(pid_);
  int status = 0;
  // This look reaps a client that has ended, and its id is forgotten at once: the system may give
  // the number to another process, which a later Stop() would otherwise signal.
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    pid_ = -1;
    return false;
  }
  return true;
}

bool Client::AdoptRestarted(int waitMs, std::string* error) {
  // Remembered first, because Running() clears pid_ when it sees the end of the old client. The
  // search below needs the old id so as not to take that client for its successor. waitMs counts
  // for the end and for the new start separately.
  const pid_t old = pid_;
  if (!WaitUntil([&] { return !Running(); }, waitMs)) {
    *error = "the client did not end";
    return false;
  }
  pid_t found = -1;
  const bool adopted = WaitUntil(
      [&] {
        for (const pid_t pid : ProbedClients(RuntimeFolder())) {
          if (pid != old) {
            found = pid;
            return true;
          }
        }
        return false;
      },
      waitMs);
  if (!adopted) {
    *error = "no restarted client appeared";
    return false;
  }
  pid_ = found;
  // From here on Running() and Stop() poll the process's state instead of calling waitpid on it.
  adopted_ = true;
  return true;
}

std::string Client::DataFolder() const { return folders_ ? folders_->data : ""; }
std::string Client::RuntimeFolder() const { return folders_ ? folders_->runtime : ""; }
std::string Client::Output() const { return folders_ ? ReadWhole(folders_->output) : ""; }

// Searches the files below "log", sub-folders included, for lines holding `text`. The order of the
// files is unspecified, so lines from several files do not come in order of time;
// UpdateCheckFailed sorts this out by comparing them.
std::vector<std::string> Client::LogLines(const std::string& text) const {
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(DataFolder() + "log", error)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line))
      if (line.find(text) != std::string::npos) found.push_back(line);
  }
  return found;
}

// ---------------------------------------------------------------- Probe

Probe::~Probe() { Close(); }

bool Probe::Connect(const std::string& runtimeFolder, pid_t pid, int waitMs, std::string* error) {
  Close();
  path_ = runtimeFolder + "test-probe-" + std::to_string(pid) + ".sock";
  // A Unix socket address has a small fixed room for its path, and the terminating null has to fit
  // too, so a path exactly as long as that room is refused. Open() copies the path on the strength
  // of this check.
  if (path_.size() >= sizeof(sockaddr_un{}.sun_path)) {
    *error = "the probe's socket path is too long: " + path_;
    return false;
  }
  // The client creates its socket some time after it was spawned, so a connection is tried again
  // until it succeeds or the time is up.
  if (!WaitUntil([&] { return Open(); }, waitMs)) {
    *error = "no test probe at " + path_;
    return false;
  }
  // A connection can succeed before anyone reads from it; the answer to "ping" shows that requests
  // are being served.
  if (Request("ping") == "ok") return true;
  Close();
  *error = "the probe does not answer";
  return false;
}

bool Probe::Open() {
  Close();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void Probe::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  // Bytes left from the old connection go too, or they would be read as the answer to the first
  // request on the next one.
  pending_.clear();
}

bool Probe::ReadLine(std::string* line) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(answerWaitMs_);
  while (pending_.find('\n') == std::string::npos) {
    // Both cases give false, and the caller tells them apart by fd_: it is still open after a
    // timeout and closed when the connection is gone.
    if (fd_ < 0 || Clock::now() >= deadline) return false;
    pollfd readable{fd_, POLLIN, 0};
    // Waits in slices of 200 ms so that the deadline above is looked at even when the client sends
    // nothing.
    if (poll(&readable, 1, 200) <= 0) continue;
    char buffer[4096];
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) {
      Close();
      return false;
    }
    pending_.append(buffer, static_cast<size_t>(n));
  }
  // One read may bring several lines or a part of one. The first full line is handed out and the
  // rest stays in pending_ for the next call, which is how the lines of a list arrive.
  const size_t end = pending_.find('\n');
  *line = pending_.substr(0, end);
  pending_.erase(0, end + 1);
  return true;
}

std::string Probe::Request(const std::string& line, std::vector<std::string>* more) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(kProbeBusyWaitMs);
  for (;;) {
    bool late = false;
    const std::string answer = RequestOnce(line, more, &late);
    // The same line is sent again while the client answers that it is busy or does not answer in
    // time, for up to kProbeBusyWaitMs. Other answers, errors among them, are returned at once, as
    // is the empty string of a lost connection. The client may therefore get one request more than
    // once.
    if ((!late && answer.rfind(kProbeBusyAnswer, 0) != 0) || fd_ < 0 || Clock::now() >= deadline) return answer;
  }
}

std::string Probe::RequestOnce(const std::string& line, std::vector<std::string>* more, bool* late) {
  if (more) more->clear();
  if (fd_ < 0) return "";
  const std::string request = line + "\n";
  // MSG_NOSIGNAL turns a write to a client that has ended into an error; without it the signal
  // SIGPIPE would end the test program.
  if (send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
    Close();
    return "";
  }
  // An answer that did not come in time may still come: the connection is
  // opened afresh so that it is not read as the next request's.
  const auto missed = [&] {
    // An open connection here means that the answer is late; a closed one means that the client is
    // gone, and then there is nothing to ask again. `late` stays false when the connection cannot
    // be opened afresh.
    if (fd_ >= 0) *late = Open();
    return std::string();
  };
  std::string answer;
  if (!ReadLine(&answer)) return missed();
  // These requests are answered by "ok" with a count and then that many lines. For others, such as
  // "find", the number after "ok" is a flag and must not be taken for a count, so a new listing
  // request has to be named here.
  const bool listed = line.rfind("controls ", 0) == 0 || line == "windows" || line == "textcuts" || line == "pictures";
  if (listed && answer.rfind("ok ", 0) == 0) {
    const int count = std::atoi(answer.c_str() + 3);
    for (int i = 0; i < count; ++i) {
      std::string extra;
      // The lines are read even when the caller does not want them, since those left in the stream
      // would be taken for the answers to later requests.
      if (!ReadLine(&extra)) return missed();
      if (more) more->push_back(extra);
    }
  }
  return answer;
}

std::optional<Control> Probe::Find(const std::string& name) { return ParseControl(Request("find " + name)); }

std::optional<Control> Probe::FindText(const std::string& text) { return ParseControl(Request("findtext " + text)); }

std::optional<std::string> Probe::Text(const std::string& name) {
  const std::string answer = Request("text " + name);
  // A bare "ok" is a control whose text is empty, and nullopt is a control without an answer.
  // TypeInto needs the difference to tell an emptied field from one that has gone.
  if (answer == "ok") return std::string();
  if (answer.rfind("ok ", 0) != 0) return std::nullopt;
  return Unescape(answer.substr(3));
}

std::optional<Control> Probe::Window(const std::string& windowClass) {
  const std::string answer = Request("window " + windowClass);
  if (answer.rfind("ok ", 0) != 0) return std::nullopt;
  std::istringstream in(answer.substr(3));
  int visible = 0;
  Control window;
  if (!(in >> visible) || !ParseRect(in, &window.rect)) return std::nullopt;
  in >> window.window;
  window.visible = visible != 0;
  // The answer about a window has no flag for this, so windows count as enabled.
  window.enabled = true;
  return window;
}

std::vector<Control> Probe::Controls(const std::string& windowClass) {
  std::vector<std::string> lines;
  std::vector<Control> controls;
  if (Request("controls " + windowClass, &lines).rfind("ok ", 0) != 0) return controls;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    Control control;
    int visible = 0;
    // A line reads like "CButton 1 10 20 110 44 BtnOk|OK": class, visible, rectangle, then name
    // and text. One that does not parse is left out. The line names no window, which is why
    // ClickIn and OpenGroupRow click such a control at its centre without looking for covers.
    if (!(in >> control.className >> visible) || !ParseRect(in, &control.rect)) continue;
    control.visible = visible != 0;
    std::string rest;
    // The rest is taken as a whole line because names and texts may hold spaces. The first bar
    // parts the two, so further bars belong to the text.
    std::getline(in, rest);
    if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    const size_t bar = rest.find('|');
    control.name = Unescape(rest.substr(0, bar));
    control.text = bar == std::string::npos ? "" : Unescape(rest.substr(bar + 1));
    control.className = Unescape(control.className);
    controls.push_back(control);
  }
  return controls;
}

std::string TextCut::Describe() const {
  std::string line = how + ": " + windowClass + " (" + layout + ") " + control + " [" + controlClass + " " +
                     controlRect.Text() + "]: \"" + text + "\"";
  if (!with.empty()) line += " with " + with;
  return line;
}

std::vector<TextCut> Probe::TextCuts() {
  std::vector<std::string> lines;
  std::vector<TextCut> cuts;
  if (Request("textcuts", &lines).rfind("ok ", 0) != 0) return cuts;
  for (const std::string& line : lines) {
    std::vector<std::string> fields;
    size_t start = 0;
    // The line is split at its tabs before the fields are unescaped, so that what unescaping
    // brings out cannot shift the fields. The part after the last tab is added below and may be
    // empty.
    for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
      fields.push_back(line.substr(start, tab - start));
      start = tab + 1;
    }
    fields.push_back(line.substr(start));
    if (fields.size() != 10) continue;
    TextCut cut;
    cut.how = fields[0];
    cut.windowClass = Unescape(fields[1]);
    cut.layout = Unescape(fields[2]);
    cut.control = Unescape(fields[3]);
    cut.controlClass = Unescape(fields[4]);
    // The three rectangles are joined into one stream and read in turn: the control's, the box for
    // the text and the ink actually drawn.
    std::istringstream rects(fields[5] + " " + fields[6] + " " + fields[7]);
    if (!ParseRect(rects, &cut.controlRect) || !ParseRect(rects, &cut.box) || !ParseRect(rects, &cut.ink)) continue;
    cut.text = Unescape(fields[8]);
    cut.with = Unescape(fields[9]);
    cuts.push_back(std::move(cut));
  }
  return cuts;
}

std::vector<TextCut> Probe::TextCutsIn(const std::string& windowClass, const std::vector<std::string>& names) {
  std::vector<TextCut> found;
  for (TextCut& cut : TextCuts()) {
    // A part of the control's description is enough for a match, so "BtnSave" also finds a control
    // called "BtnSaveAs". With no names given, nothing is found.
    const bool named = std::any_of(names.begin(), names.end(),
                                   [&](const std::string& name) { return cut.control.find(name) != std::string::npos; });
    if (cut.windowClass == windowClass && named) found.push_back(std::move(cut));
  }
  return found;
}

bool Probe::Raise(const std::string& kind, const std::string& text, std::string* error) {
  const std::string answer = Request("raise " + kind + " " + text);
  // Success means that the client took the request. Whether the box has come up is for the caller
  // to wait for, as RaiseBox in the gallery does.
  if (answer == "ok") return true;
  *error = answer.empty() ? "the probe is gone" : answer;
  return false;
}

std::vector<Control> Probe::Windows() {
  std::vector<std::string> lines;
  std::vector<Control> windows;
  if (Request("windows", &lines).rfind("ok ", 0) != 0) return windows;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    Control window;
    int visible = 0;
    if (!(in >> window.className >> visible) || !ParseRect(in, &window.rect)) continue;
    in >> window.window;
    window.className = Unescape(window.className);
    window.visible = visible != 0;
    window.enabled = true;
    windows.push_back(window);
  }
  return windows;
}

std::vector<PictureCount> Probe::Pictures() {
  std::vector<std::string> lines;
  std::vector<PictureCount> counts;
  if (Request("pictures", &lines).rfind("ok ", 0) != 0) return counts;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    PictureCount count;
    if (in >> count.window >> count.decoded >> count.presented >> count.width >> count.height) counts.push_back(count);
  }
  return counts;
}

std::optional<int64_t> Probe::ReplayBytes() {
  const std::string answer = Request("replaybytes");
  if (answer.rfind("ok ", 0) != 0) return std::nullopt;
  return std::stoll(answer.substr(3));
}

std::string Probe::Focus() {
  const std::string answer = Request("focus");
  return answer.rfind("ok ", 0) == 0 ? Unescape(answer.substr(3)) : "";
}

// ---------------------------------------------------------------- Session

Session::Session() = default;

Session::~Session() {
  // A width above 0 shows that the screen was opened, without which there is no picture to take.
  // The evidence is gathered before the stops below because the picture needs the running client
  // and the journal is asked of the running simulator.
  if (CurrentTestFailed() && screen_.Width() > 0) {
    SaveScreen(kFailureScreen);
    std::ofstream(ArtifactFolder() + "client-output.txt") << client_.Output();
    std::ofstream(ArtifactFolder() + "simulator-output.txt") << sim_.Output();
    // The client's day logs say what it did where its output is silent.
    std::error_code ec;
    std::filesystem::copy(client_.DataFolder() + "log", ArtifactFolder() + "client-log",
                          std::filesystem::copy_options::recursive, ec);
    std::ofstream journal(ArtifactFolder() + "simulator-journal.txt");
    for (const Json::Value& entry : sim_.Journal()) {
      journal << entry["service"].asInt() << " " << entry["method"].asString() << " " << entry["path"].asString()
              << " " << entry["status"].asInt() << "\n";
    }
  }
  probe_.Close();
  // The client ends before the simulator and the X server, so its logs do not fill with errors
  // about services that went away.
  client_.Stop();
  screen_.Close();
  sim_.Stop();
  x_.Stop();
  RemoveFolder(settingsFolder_);
}

bool Session::StartMaximised(const Options& options, std::string* error) {
  if (!Start(options, error)) return false;
  const bool shown = WaitForWindow("CMainWnd") && WaitForControl("BtnAppCenter") && Click("BtnMax");
  if (!shown && error) *error = "the signed-in main window did not come or could not be maximised";
  return shown;
}

bool Session::Start(const Options& options, std::string* error) {
  // Kept because later starts of the client in this session read the same options.
  options_ = options;
  // The artefacts of an earlier run of this test go, but those of a failed
  // run move aside: a failure seen once and passed on the runner's second
  // run can still be read afterwards.
  KeepOrRemoveEarlierArtifacts(ArtifactFolder());
  // The order is fixed by what each part needs: the screen opens the server's display, and the
  // client's settings are read from what the simulator reports once it is ready. After a failure
  // the parts already started stay up until the destructor.
  if (!x_.Start(options.width, options.height, error)) return false;
  if (!screen_.Open(x_.Display(), error)) return false;
  if (!sim_.Start(options.world, error)) return false;
  serviceSettings_ = ClientServiceSettings();
  return StartClient(options.signIn, error);
}

std::string Session::ClientServiceSettings() {
  // With nothing to change, the client reads the simulator's own settings file and no copy is
  // made.
  if (options_.trustService && !options_.domainService) return sim_.ClientSettingsFile();
  const std::string domain = options_.domainService ? options_.domainService(sim_.DomainServicePort()) : "";
  // A folder of this session's own: copies of one test may run at once.
  if (settingsFolder_.empty()) settingsFolder_ = FreshFolder("realapp-settings");
  const std::string path = settingsFolder_ + "/service.ini";
  std::ifstream in(sim_.ClientSettingsFile());
  std::ofstream out(path);
  std::string line;
  while (std::getline(in, line)) {
    // The copy goes line by line: without trustService the ca_file line is left out, and a given
    // domain service replaces that whole line. The stream writes out its last lines when it is
    // destroyed at the return, before a client can be started with the file.
    if (!options_.trustService && line.rfind("ca_file=", 0) == 0) continue;
    if (!domain.empty() && line.rfind("domain_service=", 0) == 0) line = "domain_service=" + domain;
    out << line << "\n";
  }
  return path;
}

bool Session::StartClient(bool signIn, std::string* error) {
  ClientOptions client;
  client.display = x_.Display();
  client.serviceSettings = serviceSettings_;
  client.english = options_.english;
  client.firstStart = options_.firstStart;
  client.program = options_.program;
  client.dataFolder = options_.dataFolder;
  client.environment = options_.environment;
  if (options_.textCuts) client.environment.emplace_back("VEXOR_TEXT_CUTS", "1");
  if (!options_.urlFields.empty()) {
    // The token is fetched at this start, so a restarted client gets a new one and does not depend
    // on an earlier sign-in. URL fields take precedence over signIn.
    client.urlCommand = sim_.UrlCommand(options_.account, options_.urlFields);
    if (client.urlCommand.empty()) {
      *error = "the simulator signed nobody in";
      return false;
    }
  } else if (signIn) {
    client.account = sim_.Account(options_.account);
    client.password = sim_.Password(options_.account);
  }
  if (!client_.Start(client, error)) return false;
  // A client that failed early often says why on its output, and without a probe that is the best
  // trace there is, so it is added to the message.
  if (!probe_.Connect(client_.RuntimeFolder(), client_.Pid(), 30000, error)) {
    *error += "; the client's output:\n" + client_.Output();
    return false;
  }
  return true;
}

bool Session::RestartClient(bool signIn, std::string* error, const std::function<void()>& whileStopped) {
  probe_.Close();
  client_.Stop();
  // Runs when the old client has ended and the new one is not there yet, the moment at which its
  // data files can be changed without either of them writing to them.
  if (whileStopped) whileStopped();
  return StartClient(signIn, error);
}

bool Session::AdoptRestartedClient(int waitMs, std::string* error) {
  probe_.Close();
  return client_.AdoptRestarted(waitMs, error) && probe_.Connect(client_.RuntimeFolder(), client_.Pid(), waitMs, error);
}

bool Session::ProbeOtherClient(pid_t pid, int waitMs, std::string* error) {
  // The probe alone moves to the other process. client_ still stands for the client this session
  // started, so Running() and the final stop concern that one.
  probe_.Close();
  return probe_.Connect(client_.RuntimeFolder(), pid, waitMs, error);
}

bool Session::WaitForWindow(const std::string& windowClass, int waitMs) {
  return WaitUntil(
      [&] {
        const std::optional<Control> window = probe_.Window(windowClass);
        return window && window->visible && !window->rect.Empty();
      },
      waitMs);
}

bool Session::UpdateCheckFailed() const {
  // Each line begins with its time, so the greatest line is the latest.
  const auto latest = [&](const std::string& text) {
    const std::vector<std::string> lines = client_.LogLines(text);
    return lines.empty() ? std::string() : *std::max_element(lines.begin(), lines.end());
  };
  const std::string failed = latest("[OnCheckUpgradeRsp] check versionfailed");
  // Compares the latest failure with the latest start of a check. A check at 10:00:01 that failed
  // at 10:00:06 counts as failed; a new check at 10:05:00 makes the answer false again until that
  // one fails too. Without any check line the failure alone is enough.
  return !failed.empty() && failed >= latest("[CheckUpgrade] ");
}

bool Session::DismissUpdateOffer(int waitMs) {
  const auto offered = [&] {
    const std::optional<Control> offer = probe_.Window("CCheckUpdateDlg");
    return offer && offer->visible;
  };
  // The client asks for a newer version as it starts; on a loaded machine
  // the service may not answer within the request's time, and then the
  // client offers nothing and the user signs in as they would anyway.
  if (!WaitUntil([&] { return offered() || UpdateCheckFailed(); }, waitMs)) return false;
  // Here the check failed and no offer is open, so there is nothing to close and the caller can go
  // on. False is kept for a wait in which neither an offer nor a failure came.
  if (!offered()) return true;
  if (!WaitForControl("BtnCancel", waitMs) || !Click("BtnCancel")) return false;
  return WaitUntil(
      [&] {
        const std::optional<Control> offer = probe_.Window("CCheckUpdateDlg");
        return !offer || !offer->visible;
      },
      waitMs);
}

bool Session::DismissAnnouncement(int waitMs) {
  const auto shown = [&] {
    const std::optional<Control> announcement = probe_.Window("UpdatePopupDlg");
    return announcement && announcement->visible;
  };
  if (!WaitUntil(shown, waitMs)) return false;
  // A click on a window that is not mapped yet is lost: it is clicked again
  // while it stays.
  return RepeatUntil([&] { ClickIn("UpdatePopupDlg", "close"); }, [&] { return !shown(); }, waitMs);
}

bool Session::OpenSettingsFromMenu(int waitMs) {
  const auto shown = [&](const std::string& name) { return probe_.Find(name).value_or(Control{}).visible; };
  const auto dialogShown = [&] { return probe_.Window("CCfgContainerDlg").value_or(Control{}).visible; };
  const bool opened = WaitUntil(
      [&] {
        // The look at the top of each round is what ends the wait; the clicks below just bring the
        // dialog closer and then return false. A call that finds the dialog open clicks nothing.
        if (dialogShown()) return true;
        Click(shown("menu_config") ? "menu_config" : "BtnMenu");
        // Gives the click up to three seconds to show an effect before the next round chooses what
        // to click. Without it a slow menu would have its button clicked again.
        WaitUntil([&] { return dialogShown() || shown("menu_config"); }, 3000);
        return false;
      },
      waitMs);
  // The dialog can be visible before its tabs have their places, so one of the tabs is waited for
  // too.
  return opened && WaitForControl("BtnParamSet", waitMs);
}

bool Session::SwitchLanguageInSettings(const std::string& entry, int waitMs, std::string* problem) {
  const auto fail = [&](const std::string& step) {
    *problem = step;
    return false;
  };
  if (!OpenSettingsFromMenu(waitMs)) return fail("the settings dialog, its tabs laid out; " + SaveScreen("no-settings"));
  if (!ClickUntilShown("BtnParamSet", "CbLang")) return fail("the other settings");
  if (!Click("CbLang")) return fail("the language list");
  if (!ClickText(entry, waitMs)) return fail("the language list's entry " + entry);
  // The choice is read back from the list before the dialog is confirmed, so a click that missed
  // the entry is noticed at this step. True at the end means that the last button was clicked, not
  // that the client has changed its language.
  if (!WaitUntil([&] { return probe_.Text("CbLang").value_or("") == entry; }, waitMs))
    return fail("the language list reading " + entry);
  if (!ClickIn("CCfgContainerDlg", "BtnApply")) return fail("the settings dialog's OK");
  return true;
}

bool Session::WaitForControl(const std::string& name, int waitMs) { return ShownControl(name, waitMs).has_value(); }

std::optional<Control> Session::ShownControl(const std::string& name, int waitMs) {
  std::optional<Control> control;
  if (WaitUntil(
          [&] {
            control = probe_.Find(name);
            return control && control->visible && !control->rect.Empty();
          },
          waitMs)) {
    return control;
  }
  return std::nullopt;
}

bool Session::Reachable(const std::string& name, Control* found, int* x, int* y) {
  std::optional<Control> control = probe_.Find(name);
  // A control that is absent or hidden fails at once, without waiting. A caller that expects it to
  // appear has to call WaitForControl first.
  if (!control || !control->visible) return false;
  // A window is shown before its first layout gives its controls their
  // places: a control shown but not yet placed is waited for, as a user
  // waits for what they see to be drawn.
  const auto placed = [&] {
    control = probe_.Find(name);
    return control && control->visible && !control->rect.Empty();
  };
  if (control->rect.Empty() && !WaitUntil(placed, 15000)) return false;
  *found = *control;
  return ReachablePoint(*control, x, y);
}

bool Session::ReachablePoint(const Control& shown, int* x, int* y) {
  const std::optional<Control> control = shown;
  // The centre first, then a grid over the control: a user clicks the part
  // of a field that another window (a drop-down) leaves uncovered.
  const Rect inner = control->rect.Width() > 6 && control->rect.Height() > 6 ? control->rect.Inset(2) : control->rect;
  std::vector<std::pair<int, int>> points{{control->rect.CentreX(), control->rect.CentreY()}};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 5; ++column) {
      // Fifteen points, from edge to edge: with inner.left 10 and a width of 101 the columns lie
      // at 10, 35, 60, 85 and 110. The 1 taken from width and height keeps the last point inside
      // the control.
      points.emplace_back(inner.left + (inner.Width() - 1) * column / 4, inner.top + (inner.Height() - 1) * row / 2);
    }
  }
  const auto uncovered = [&] {
    for (const auto& [px, py] : points) {
      // A point is good when the topmost window there is the control's own, since a click on
      // another window would go to that one.
      if (screen_.TopWindowAt(px, py) != control->window) continue;
      *x = px;
      *y = py;
      return true;
    }
    return false;
  };
  if (uncovered()) return true;
  // Covered, by a tip of the control under the pointer for one: the pointer
  // goes over the control, as a user's does before a click.
  screen_.Move(control->rect.CentreX(), control->rect.CentreY());
  return WaitUntil(uncovered, 10000);
}

bool Session::Click(const std::string& name, int button) {
  Control control;
  int x = 0, y = 0;
  if (!Reachable(name, &control, &x, &y)) return false;
  // The click is sent and its effect is not awaited, so true means that the control could be
  // reached. Callers wait for what the click should bring about.
  screen_.Click(x, y, button);
  return true;
}

bool Session::DoubleClick(const std::string& name) {
  Control control;
  int x = 0, y = 0;
  if (!Reachable(name, &control, &x, &y)) return false;
  screen_.DoubleClick(x, y);
  return true;
}

bool Session::Taken(const std::function<void()>& input, const std::function<bool()>& taken) {
  // The input is given once and then up to 12 seconds are spent watching for its effect. It is not
  // repeated, because a key that was merely slow would then count twice.
  input();
  return WaitUntil(taken, 12000);
}

bool Session::ClickIn(const std::string& windowClass, const std::string& name) {
  std::optional<Control> shown;
  const auto find = [&] {
    // Forgotten at the start of each look, so that a control that has gone meanwhile is not
    // clicked at its old place. A visible control without a place is remembered, which is what
    // allows the longer wait below.
    shown.reset();
    for (const Control& control : probe_.Controls(windowClass)) {
      if (control.visible && control.name == name) shown = control;
      if (shown && !shown->rect.Empty()) return true;
    }
    return false;
  };
  // As with Click: a dialog is shown before its first layout, so a control
  // shown but not yet placed is waited for.
  if (!find() && !(shown && WaitUntil(find, 15000))) return false;
  screen_.Click(shown->rect.CentreX(), shown->rect.CentreY());
  return true;
}

bool Session::ClickText(const std::string& text, int waitMs) { return ClickTextTimes(text, waitMs, false); }

bool Session::OpenTreePath(const std::vector<std::string>& path) {
  // Opens each level but the last, whose row just has to be there: for "All stores", "East
  // region", "Harbour City" two groups are opened and the third text is the proof that the second
  // is open. The first level is matched by the start of its text. An empty path has nothing to
  // open and succeeds.
  for (size_t level = 0; level + 1 < path.size(); ++level) {
    const std::optional<Control> row =
        level == 0 ? LastRowStartingWith(path[0], kTreeRowWaitMs) : ShownText(path[level], kTreeRowWaitMs);
    if (!row) {
      problem_ =
          level == 0 ? "the chain's group " + path[0] + " is not in the device tree" : path[level] + " is not shown";
      return false;
    }
    if (!OpenGroupRow(*row, path[level + 1])) {
      problem_ = "the rows below " + path[level] + " did not show";
      return false;
    }
  }
  return true;
}

bool Session::OpenGroupRow(const Control& row, const std::string& below) {
  // Whether the group is open is judged once its own row shows: the tree
  // opens the groups its memory holds open as it is built, and a look
  // before then sees no row below, so a click would close the group.
  if (probe_.FindText(below)) return true;
  // A row of a window's control list names no window to look for covers
  // in: its centre is clicked.
  if (row.window == 0) {
    screen_.Click(row.rect.CentreX(), row.rect.CentreY());
  } else if (!ClickShown(row, false)) {
    return false;
  }
  // The group is not clicked again while its rows are loading, since another click would close it.
  return WaitUntil([&] { return probe_.FindText(below).has_value(); }, kTreeRowWaitMs);
}

bool Session::DoubleClickText(const std::string& text, int waitMs) { return ClickTextTimes(text, waitMs, true); }

bool Session::ClickTextTimes(const std::string& text, int waitMs, bool twice) {
  const std::optional<Control> control = ShownText(text, waitMs);
  return control && ClickShown(*control, twice);
}

std::optional<Control> Session::ShownText(const std::string& text, int waitMs) {
  std::optional<Control> control;
  const bool shown = WaitUntil(
      [&] {
        control = probe_.FindText(text);
        return control && control->visible && !control->rect.Empty();
      },
      waitMs);
  return shown ? control : std::nullopt;
}

bool Session::ClickShown(const Control& control, bool twice) {
  int x = 0, y = 0;
  if (!ReachablePoint(control, &x, &y)) return false;
  if (twice) {
    screen_.DoubleClick(x, y);
  } else {
    screen_.Click(x, y);
  }
  return true;
}

bool Session::SubmitLogin(const std::string& account, const std::string& password) {
  const auto fail = [&](const std::string& why) {
    // "typing" is a mark and not a message: TypeInto has then already put the exact reason into
    // problem_, which is kept. Other reasons replace what is there.
    if (problem_.empty() || why != "typing") problem_ = "login: " + why;
    return false;
  };
  problem_.clear();
  if (!WaitForControl("CbAccount")) return fail("the dialog's account field is not shown");
  if (probe_.Text("CbAccount") == account) {
    // A second attempt: the account stays, the password is typed again.
    if (!TypeInto("EditPwd", password)) return fail("typing");
    return Click("BtnLogin") || fail("the login button is not shown");
  }
  // A click on the account field takes the typing and, when accounts are
  // remembered, opens their drop-down (a window of its own just below the
  // field); the typing waits for either.
  const std::optional<Control> field = probe_.Find("CbAccount");
  if (!field || !Click("CbAccount")) return fail("the account field is not shown");
  const bool taken = WaitUntil(
      [&] {
        for (const Control& window : probe_.Windows()) {
          // The drop-down is known by its place alone, directly below the field and level with its
          // left edge.
          if (window.visible && window.rect.top == field->rect.bottom && window.rect.left == field->rect.left) return true;
        }
        return probe_.Find("CbAccount").value_or(Control{}).focused;
      },
      10000);
  if (!taken) return fail("the account field took no typing");
  // The field was clicked above and has the keyboard, so it is typed into without another click.
  if (!TypeInto("CbAccount", account, false)) return fail("typing");
  if (!WaitUntil([&] { return probe_.Text("CbAccount") == account; }, 10000)) return fail("the account is not shown");
  // The account field's drop-down opens as one types and covers the
  // password field's middle: the click goes where it is uncovered.
  if (!TypeInto("EditPwd", password)) return fail("typing");
  if (!WaitUntil([&] { return probe_.Text("EditPwd") == password; }, 10000)) return fail("the password is not shown");
  return Click("BtnLogin") || fail("the login button is not shown");
}

bool Session::TypeInto(const std::string& name, const std::string& text, bool click) {
  const auto fail = [&](const std::string& why) {
    problem_ = name + ": " + why + " (the field shows \"" + probe_.Text(name).value_or("?") + "\")";
    return false;
  };
  if (click && !Click(name)) return fail("not shown or covered");
  const auto focused = [&] {
    const std::optional<Control> control = probe_.Find(name);
    return control && control->focused;
  };
  if (!WaitUntil(focused, 10000)) return fail("it did not take the keyboard focus");
  const auto shown = [&] { return probe_.Text(name).value_or("?"); };
  // The text away one BackSpace at a time from its end, each seen gone
  // before the next (the field's text read once a step: a BackSpace the
  // client takes between two reads must not leave the step waiting for a
  // character fewer than none).
  std::string now = shown();
  // BackSpace removes what is before the caret, and a click may have put the caret in the middle
  // of the text.
  if (!now.empty()) screen_.Key("End");
  for (; !now.empty(); now = shown()) {
    if (now == "?") return fail("it is gone");
    const size_t before = now.size();
    if (!Taken([&] { screen_.Key("BackSpace"); },
               [&] {
                 const std::string after = shown();
                 // The size is in bytes, and a character of several bytes goes in one step, so the
                 // test is for a shorter text and not for one less. "?" stands for a field that
                 // the probe no longer finds.
                 return after != "?" && after.size() < before;
               })) {
      return fail("BackSpace was not taken");
    }
  }
  // One character at a time, each seen in the field before the next.
  std::string typed;
  for (const char c : text) {
    typed += c;
    bool typable = true;
    // The field has to read exactly what has been typed so far, "a" and then "ab", so a lost or
    // doubled key is caught where it happens. The text goes byte by byte, which suits characters
    // of one byte.
    if (!Taken([&] { typable = screen_.Type(std::string(1, c)); }, [&] { return shown() == typed; })) {
      return fail(typable ? "wanted \"" + typed + "\"" : "the keymap has no key for a character");
    }
  }
  return true;
}

std::set<std::string> Session::ShownTexts(const std::string& name) {
  // A set, so rows with the same text count once and their order on the screen is lost.
  std::set<std::string> texts;
  for (const Control& control : probe_.Controls("CMainWnd")) {
    if (control.name == name && control.visible && !control.rect.Empty()) texts.insert(control.text);
  }
  return texts;
}

std::optional<Control> Session::ShownIn(const std::string& name, const Rect& area) {
  for (const Control& control : probe_.Controls("CMainWnd")) {
    if (control.name != name || !control.visible || control.rect.Empty()) continue;
    // The control's top left corner decides: its top has to lie from the area's top to just above
    // its bottom, and its left edge not before the area's. The area's right edge is not looked at.
    if (control.rect.top >= area.top && control.rect.left >= area.left && control.rect.top < area.bottom) {
      return control;
    }
  }
  return std::nullopt;
}

bool Session::ChooseWholeChainInStorePicker(int waitMs) {
  if (!WaitForWindow("CStoreListDlg", waitMs)) return false;
  std::optional<Control> chain;
  const bool shown = WaitUntil(
      [&] {
        for (const Control& control : probe().Controls("CStoreListDlg"))
          if (control.name == "chkEmployee" && control.visible && !control.rect.Empty()) chain = control;
        return chain.has_value();
      },
      waitMs);
  if (!shown) return false;
  screen().Click(chain->rect.CentreX(), chain->rect.CentreY());
  if (!ClickIn("CStoreListDlg", "BtnSave")) return false;
  return WaitUntil([&] { return !probe().Window("CStoreListDlg").value_or(Control{}).visible; }, waitMs);
}

bool Session::ClickUntilShown(const std::string& button, const std::string& shown, bool enabled) {
  // Up to three clicks with five seconds after each. It suits a button whose first click may be
  // lost; where a second click would close what the first one opened, OpenMenu is the one to use.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!Click(button)) return false;
    if (WaitUntil(
            [&] {
              const std::optional<Control> item = probe_.Find(shown);
              return item && item->visible && !item->rect.Empty() && (!enabled || item->enabled);
            },
            5000)) {
      return true;
    }
  }
  return false;
}

bool Session::OpenMenu(const std::string& button, const std::string& item, bool enabled, int waitMs) {
  // Clicks once and then waits for the whole time: clicking the split button again, for one,
  // closes its menu, so a repeat on a slow machine would undo the first click.
  return Click(button) && WaitUntil(
                              [&] {
                                const std::optional<Control> shown = probe_.Find(item);
                                return shown && shown->visible && !shown->rect.Empty() && (!enabled || shown->enabled);
                              },
                              waitMs);
}

// Clicks the row whatever its state, so a group that is already open is not left open.
// OpenTheChainInTheTree looks for a row below it first.
bool Session::OpenChainGroup(int waitMs) { return ClickLastRowStartingWith("All stores", waitMs); }

bool Session::OpenTheChainInTheTree(const std::string& firstRegion) {
  const std::optional<Control> row = LastRowStartingWith("All stores", kTreeRowWaitMs);
  return row && OpenGroupRow(*row, firstRegion);
}

std::optional<Control> Session::LastRowStartingWith(const std::string& start, int waitMs) {
  std::optional<Control> last;
  WaitUntil(
      [&] {
        for (const Control& control : probe_.Controls("CMainWnd")) {
          // Each match replaces the one before, so the last in the order of the list remains.
          // rfind with position 0 tests the start of the text alone.
          if (control.visible && control.text.rfind(start, 0) == 0) last = control;
        }
        return last.has_value();
      },
      waitMs);
  return last;
}

bool Session::ClickLastRowStartingWith(const std::string& start, int waitMs) {
  const std::optional<Control> row = LastRowStartingWith(start, waitMs);
  if (!row) return false;
  screen_.Click(row->rect.CentreX(), row->rect.CentreY());
  return true;
}

std::vector<Control> Session::VideoCells() {
  std::vector<Control> cells;
  // The cells are numbered from 0 without gaps, so the first name that is not found ends the
  // count; a hidden cell is passed over but does not end it. A lost probe finds nothing and ends
  // the loop too.
  for (int i = 0;; ++i) {
    const std::optional<Control> cell = probe_.Find("VideoWnd" + std::to_string(i));
    if (!cell) break;
    if (cell->visible) cells.push_back(*cell);
  }
  return cells;
}

bool Session::PickSplit(int cells) {
  static const std::pair<int, const char*> kButtons[] = {
      {1, "BtnOneScreen"}, {4, "BtnFourScreen"}, {9, "BtnNineScreen"}, {16, "BtnSixteenScreen"},
      {25, "BtnTwentyFiveScreen"}};
  const char* wanted = nullptr;
  for (const auto& [count, name] : kButtons) {
    if (count == cells) wanted = name;
  }
  // A number of cells without a button, 6 for example, is refused before anything is clicked, and
  // problem_ is left as it was.
  if (!wanted) return false;
  const auto gone = [&](const char* name) {
    return WaitUntil(
        [&] {
          const std::optional<Control> item = probe_.Find(name);
          return !item || !item->visible;
        },
        10000);
  };
  const auto open = [&](bool enabled) { return OpenMenu("BtnChangeSCreen", wanted, enabled, kMenuWaitMs); };
  const auto fail = [&](const std::string& why) {
    problem_ = "split " + std::to_string(cells) + ": " + why;
    return false;
  };
  if (!open(false)) return fail(std::string("the split menu shows no ") + wanted);
  const std::optional<Control> item = probe_.Find(wanted);
  if (item && !item->enabled) {
    // The current split's button is disabled: pick another split first, so
    // the cells are laid out by a pick all the same.
    const char* other = cells == 1 ? "BtnFourScreen" : "BtnOneScreen";
    if (!Click(other)) return fail(std::string("cannot click ") + other);
    // The menu has to be seen closed before its button is clicked again, or that click could close
    // it instead of opening it.
    if (!gone(wanted)) return fail("the split menu stayed after a pick");
    // Waiting for the button to be enabled shows that the client has taken the other split. If
    // four cells are shown and four are wanted, one cell is picked first and then four.
    if (!open(true)) return fail(std::string("the split menu shows no enabled ") + wanted);
  }
  if (!Click(wanted)) return fail(std::string("cannot click ") + wanted);
  if (!gone(wanted)) return fail("the split menu stayed after the pick");
  return true;
}

std::string Session::ProgramFolderWithout(const std::string& left) {
  const std::string folder =
      std::string(REALAPP_ARTIFACTS_DIR) + "/programs/" + TestName() + "-without-" + left + "/";
  const std::string built = std::filesystem::path(VEXOR_PROGRAM).parent_path().string() + "/";
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder, ec);
  // The new folder gets a link to each entry of the built program's folder but the one left out
  // and the program itself, so nothing is copied and the built folder stays as it is.
  for (const auto& entry : std::filesystem::directory_iterator(built, ec)) {
    const std::string name = entry.path().filename().string();
    if (name == left || name == "vexor") continue;
    std::filesystem::create_symlink(entry.path(), folder + name, ec);
  }
  // The client finds its folder through its own path, links resolved: the
  // program itself is a hard link.
  std::filesystem::create_hard_link(VEXOR_PROGRAM, folder + "vexor", ec);
  // Each file system call sets the error code anew, so the hard link alone decides the result.
  // Such a link needs both folders on one file system.
  return ec ? std::string() : folder + "vexor";
}

std::string Session::ProgramFolderWithCopyOf(const std::string& copied) {
  // The folder is first built without the entry, because a link left in its place would lead the
  // copy back to the built files. The result holds a real copy that a test can change on its own.
  const std::string program = ProgramFolderWithout(copied);
  if (program.empty()) return program;
  const std::filesystem::path built = std::filesystem::path(VEXOR_PROGRAM).parent_path() / copied;
  std::error_code ec;
  std::filesystem::copy(built, std::filesystem::path(program).parent_path() / copied,
                        std::filesystem::copy_options::recursive, ec);
  return ec ? std::string() : program;
}

std::string Session::ArtifactFolder() {
  const std::string folder = std::string(REALAPP_ARTIFACTS_DIR) + "/" + TestName() + "/";
  std::error_code ec;
  // The folder is made on each call when it is not there, so Start can clear away the earlier one
  // and later callers still find a folder to write to.
  std::filesystem::create_directories(folder, ec);
  return folder;
}

std::string Session::SaveScreen(const std::string& name) {
  const std::string path = ArtifactFolder() + name + ".png";
  screen_.SavePng(path);
  // The path is returned whether or not the picture could be written, so that it can go straight
  // into a failure message.
  return path;
}

// The calendar is a grid of 7 columns and 8 rows, with the title in the top one. A grid of 210 by
// 160 pixels has cells of 30 by 20, so column 6 reaches from 180 to 210.
Rect CalendarTitleCell(const Rect& grid, int column) {
  const int width = grid.Width() / 7, height = grid.Height() / 8;
  return Rect{grid.left + column * width, grid.top, grid.left + (column + 1) * width, grid.top + height};
}

std::optional<Control> WaitForCalendarGrid(Probe& probe, int waitMs) {
  std::optional<Control> grid;
  const bool shown = WaitUntil(
      [&] {
        grid = probe.Find("dropdown_calendar");
        return grid && grid->visible && !grid->rect.Empty();
      },
      waitMs);
  return shown ? grid : std::nullopt;
}

Rect CalendarDayCell(const Rect& grid, int year, int month, int day) {
  std::tm first{};
  first.tm_year = year - 1900;
  first.tm_mon = month - 1;
  first.tm_mday = 1;
  // Noon keeps a change to or from summer time from moving the moment into the neighbouring day
  // when mktime works out the weekday.
  first.tm_hour = 12;
  std::mktime(&first);
  // Days are counted from the first column, which is Sunday as in tm_wday, and start in the third
  // row. When the first is a Friday (5), the 15th is cell 5 + 15 - 1 = 19: column 19 % 7 = 5, row
  // 19 / 7 + 2 = 4, which with cells of 30 by 20 is 150,80 from the grid's corner.
  const int cell = first.tm_wday + day - 1;
  const int width = grid.Width() / 7, height = grid.Height() / 8;
  const int left = grid.left + cell % 7 * width, top = grid.top + (cell / 7 + 2) * height;
  return Rect{left, top, left + width, top + height};
}

namespace {

// Turns a form value back into text: '+' is a space and '%' with two hex digits is one byte, so
// "a+b%26c" gives "a b&c". A '%' with fewer than two characters behind it is kept as it stands.
std::string FormDecoded(const std::string& coded) {
  std::string value;
  for (size_t i = 0; i < coded.size(); ++i) {
    if (coded[i] == '+') {
      value += ' ';
    } else if (coded[i] == '%' && i + 2 < coded.size()) {
      value += static_cast<char>(std::strtol(coded.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      value += coded[i];
    }
  }
  return value;
}

}  // namespace

// `edit` changes the parsed demonstration world, and the result goes to `path`; the
// demonstration's own file is not touched. For Simulator::Start to take the returned text as a
// file, the path needs a '/' in it.
std::string EditedDemoWorld(const std::string& path, const std::function<void(Json::Value&)>& edit) {
  Json::Value world;
  std::ifstream in(cloudsim::testing::WorldFile("demo"));
  if (!(in >> world)) return std::string();
  edit(world);
  std::ofstream out(path);
  out << Json::writeString(Json::StreamWriterBuilder(), world);
  return out.good() ? path : std::string();
}

std::optional<PortalTable> LastPortalTable(Simulator& sim, const std::string& title) {
  const std::vector<Json::Value> reports = sim.JournalFor(cloudsim::kWebsiteService, "/portal/event");
  // Goes through the journal from its end, so the last table with this title is the one returned.
  // The columns and cells are JSON texts inside the request's fields and are parsed once more; one
  // that does not parse is not reported.
  for (auto report = reports.rbegin(); report != reports.rend(); ++report) {
    if (RequestValue(*report, "kind") != "table" || RequestValue(*report, "title") != title) continue;
    PortalTable table{title, Json::Value(), Json::Value()};
    Json::CharReaderBuilder reader;
    std::string error;
    std::istringstream columns(RequestValue(*report, "columns"));
    std::istringstream cells(RequestValue(*report, "cells"));
    Json::parseFromStream(reader, columns, &table.columns, &error);
    Json::parseFromStream(reader, cells, &table.rows, &error);
    return table;
  }
  return std::nullopt;
}

std::string RequestValue(const Json::Value& entry, const std::string& key) {
  // The query comes first, and its value is returned as the journal holds it; the body is searched
  // after that, as a form whose values are decoded. The first match wins, and an absent key gives
  // the same empty string as an empty value.
  for (const Json::Value& pair : entry["query"]) {
    if (pair[0].asString() == key) return pair[1].asString();
  }
  const std::string body = entry["body"].asString();
  size_t at = 0;
  while (at <= body.size()) {
    // Without another '&' find gives npos, and min turns that into the end of the body. In
    // "kind=table&title=A+B" the first pair ends at 10 and the next starts at 11; after the last
    // pair `at` lies beyond the body and the loop ends.
    const size_t end = std::min(body.find('&', at), body.size());
    const std::string pair = body.substr(at, end - at);
    const size_t equals = pair.find('=');
    if (equals != std::string::npos && pair.substr(0, equals) == key) return FormDecoded(pair.substr(equals + 1));
    at = end + 1;
  }
  return std::string();
}

namespace {

// The parent of a running process; -1 for a zombie or a process gone.
pid_t LiveParentOf(const std::filesystem::path& proc) {
  const std::optional<vextest::ProcStat> stat = vextest::ReadProcStat(proc.string());
  return !stat || stat->state == 'Z' ? -1 : stat->parent;
}

}  // namespace

bool ShowsTableOnWhite(const Image& shown) {
  constexpr uint32_t kWhite = 0xFFFFFF;
  constexpr int kScalerTolerance = 8;
  // Both halves are needed: a blank page is near white throughout but has a single colour, and a
  // dark window may have many colours but little white.
  return shown.Share(kWhite, kScalerTolerance) > 0.5 && shown.DistinctColours() > 3;
}

pid_t DescendantProcess(pid_t ancestor, const std::string& program) {
  std::map<pid_t, pid_t> parents;
  std::map<pid_t, std::string> programs;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    // Entries of /proc whose names are not plain numbers are not processes, and stoi must not be
    // given them.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stoi(name));
    const pid_t parent = LiveParentOf(entry.path());
    if (parent < 0) continue;
    std::error_code gone;
    parents[pid] = parent;
    // The program is known by the file its exe link leads to. Where that link cannot be read, for
    // another user's process perhaps, the name is empty and does not match.
    programs[pid] = std::filesystem::read_symlink(entry.path() / "exe", gone).filename().string();
  }
  for (const auto& [pid, name] : programs) {
    if (name != program) continue;
    // Climbs from the parent upwards, so the ancestor itself is not a match even when it runs the
    // same program. With 500 started by 420 and 420 by 300, the search below 300 finds 500 after
    // two steps. An unknown parent gives 0 and ends the climb; of several matches the lowest id
    // wins, as the map is sorted.
    for (pid_t up = parents[pid]; up > 1; up = parents.count(up) ? parents[up] : 0)
      if (up == ancestor) return pid;
  }
  return -1;
}

}  // namespace realapp
