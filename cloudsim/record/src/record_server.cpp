/*
 * Runs a loopback TCP server that speaks JSON frames and streams record downloads, with faults a
 * test can inject. One accept thread takes connections and gives each its own thread, where Serve
 * reads frames, Answer dispatches them, and StreamSome sends media between reads. The setters and
 * queries come from other threads and share the connection list, faults and callbacks under lock_.
 * Callbacks and sends run after lock_ is released, so a slow one does not hold up the other
 * connections. Connection entries stay in the list after they close, as a history for the test,
 * until Stop takes them.
 */
#include "cloudsim/record_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <thread>

#include "record_download.h"
#include "record_frames.h"
#include "vexor/base/listen_port.h"

namespace cloudsim {
namespace {

// Longest wait of a poll, and so about how late an idle loop notices a stop or a changed refusal.
constexpr int kPollMs = 20;
// Longer than the client's 64 KiB receive buffer, without a terminator.
constexpr size_t kOversizedFrameBytes = 70000;
// Frames a download sends between two looks at what the client sent.
constexpr int kFramesPerPass = 8;
// The bit rate a download announces, in bit/s.
constexpr int kVideoBitRate = 256000;

// The state of one accepted client. The server's lock_ guards `info` and `ended`, which other
// threads look at; the serving thread owns the socket's closing.
struct Connection {
  int fd = -1;
  RecordFaults faults;
  RecordConnectionInfo info;
  std::mutex writeLock;
  std::thread thread;                                // joined once it has ended (the accept thread reaps it)
  bool ended = false;                                // the thread is past its last use of the connection
  std::unique_ptr<record::DownloadStream> download;  // touched by the connection's thread only
  // The pace the download last saw, and since when and from which picture
  // it has kept to it (the connection's thread only).
  int pace = -1;
  std::chrono::steady_clock::time_point pacedSince;
  int pacedFromPicture = 0;
};

// A missing field takes its default, and so does each field when the data object is absent. Start
// and end are then both 0, which SpanOf treats as one pass of the clip.
RecordDownloadAsk ReadDownloadAsk(const Json::Value& data) {
  RecordDownloadAsk ask;
  ask.sn = data.get("sn", "").asString();
  ask.deviceId = data.get("device_id", 0).asInt64();
  ask.channel = data.get("channel", 0).asInt();
  ask.recordName = data.get("record_name", "").asString();
  ask.size = data.get("size", 0).asInt64();
  ask.audioFrameIndex = data.get("audio_frame_index", -1).asInt();
  ask.videoFrameIndex = data.get("video_frame_index", -1).asInt();
  ask.start = data.get("s_tm", 0).asInt64();
  ask.end = data.get("e_tm", 0).asInt64();
  ask.startVideoTimestamp = data.get("start_rtp_video_timestamp", 0).asUInt();
  ask.startAudioTimestamp = data.get("start_rtp_audio_timestamp", 0).asUInt();
  ask.startKeyTimestamp = data.get("start_i_timestamp", 0).asUInt();
  return ask;
}

// Loops because a send may take only part of the bytes. With `split` each byte is a send of its
// own, so the client has to reassemble frames from tiny reads.
bool WriteAll(int fd, const std::string& bytes, bool split) {
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t chunk = split ? 1 : bytes.size() - at;
    // Without MSG_NOSIGNAL, writing to a client that has gone would raise SIGPIPE and end the
    // process instead of returning an error.
    const ssize_t sent = send(fd, bytes.data() + at, chunk, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    at += static_cast<size_t>(sent);
  }
  return true;
}

}  // namespace

// Holds the sockets, threads and shared state behind RecordServer, whose methods forward to it.
class RecordServer::Impl {
 public:
  explicit Impl(std::function<bool(const std::string&)> accept) : accept_(std::move(accept)) {}

  // Binds the port; with `listening` false the port stays held, so connects
  // to it are refused and no other program can take it meanwhile.
  bool Listen(int port, bool listening = true) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return false;
    const int on = 1;
    // Lets the same port be bound again while earlier connections on it still linger, which a
    // change of refusal depends on.
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (!vexbase::BindListenSocket(listener_, address) ||
        (listening && listen(listener_, 16) != 0)) {
      close(listener_);
      listener_ = -1;
      return false;
    }
    socklen_t size = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    // Port 0 asks for an ephemeral port. The number the kernel chose is stored, so a later rebind
    // returns to the same one.
    port_ = ntohs(address.sin_port);
    return true;
  }

  bool Start(int port) {
    if (!Listen(port)) return false;
    // Both flags are set before the thread starts, since AcceptLoop reads them on its first pass.
    stop_ = false;
    listening_ = true;
    acceptor_ = std::thread([this] { AcceptLoop(); });
    return true;
  }

  // Ends the accept thread first, so no connection can be added while the others are joined. A
  // second call finds nothing left to join or close, which lets the destructor call it again.
  void Stop() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      // Set under the lock so that a waiting Refuse cannot check the flag, miss the notice and
      // sleep on.
      stop_ = true;
      refusalApplied_.notify_all();
    }
    if (acceptor_.joinable()) acceptor_.join();
    std::list<std::unique_ptr<Connection>> connections;
    {
      std::lock_guard<std::mutex> guard(lock_);
      // The list is taken out and joined without the lock, because each serving thread needs lock_
      // to finish and would otherwise deadlock with this one.
      connections.swap(connections_);
    }
    for (auto& connection : connections) {
      if (connection->thread.joinable()) connection->thread.join();
    }
    std::lock_guard<std::mutex> guard(lock_);
    if (listener_ >= 0) close(listener_);
    listener_ = -1;
  }

  // Returns once the port is in the asked state. The accept thread makes
  // the change: a listening socket closed while another thread polls it
  // lives on until that poll ends, and the kernel completes connects to it
  // meanwhile (then resets them), so a refused connect would look like a
  // connection the server dropped.
  void Refuse(bool refuse) {
    std::unique_lock<std::mutex> guard(lock_);
    refusing_ = refuse;
    // With no accept thread there is nobody to make the change or to be polling the socket, so it
    // is made here.
    if (!acceptor_.joinable()) {
      ApplyRefusalLocked();
      return;
    }
    // The states agree when listening_ is the opposite of refusing_. After Refuse(true) both are
    // true, and the wait lasts until the accept thread sets listening_ to false.
    refusalApplied_.wait(guard, [&] { return stop_ || listening_ != refusing_; });
  }

  // Called with lock_ held. Equal flags mean a change is pending; otherwise it returns at once, so
  // the accept loop can call it on each pass. Accepted connections are not touched, as only the
  // listening socket is replaced.
  void ApplyRefusalLocked() {
    if (listening_ != refusing_) return;
    if (listener_ >= 0) close(listener_);
    listener_ = -1;
    Listen(port_, !refusing_);
    listening_ = !refusing_;
    refusalApplied_.notify_all();
  }

  // Joins the threads of the connections that ended, so a long run holds
  // a thread only per open connection.
  void ReapEnded() {
    // The handles are moved out under the lock and joined after it. A moved-from handle is no
    // longer joinable, so no thread is joined twice, while its connection stays listed.
    std::vector<std::thread> ended;
    {
      std::lock_guard<std::mutex> guard(lock_);
      for (auto& c : connections_) {
        if (c->ended && c->thread.joinable()) ended.push_back(std::move(c->thread));
      }
    }
    for (std::thread& thread : ended) thread.join();
  }

  // A thread that has ended still counts until the accept loop's next reaping.
  size_t ConnectionThreads() const {
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<size_t>(
        std::count_if(connections_.begin(), connections_.end(), [](const auto& c) { return c->thread.joinable(); }));
  }

  // Each pass reaps, applies a pending refusal, then waits briefly for a client. This thread alone
  // replaces the listener while it runs, so the copy polled below stays open during the poll.
  void AcceptLoop() {
    while (!stop_) {
      ReapEnded();
      int listener = -1;
      {
        std::lock_guard<std::mutex> guard(lock_);
        ApplyRefusalLocked();
        listener = listening_ ? listener_ : -1;
      }
      if (listener < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        continue;
      }
      pollfd wait{listener, POLLIN, 0};
      if (poll(&wait, 1, kPollMs) <= 0) continue;
      const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::lock_guard<std::mutex> guard(lock_);
      auto connection = std::make_unique<Connection>();
      connection->fd = fd;
      // Faults go by order of acceptance, and the last entry repeats: with two entries the first
      // connection gets entry 0 and each later one entry 1.
      if (!faults_.empty()) connection->faults = faults_[std::min(accepted_, faults_.size() - 1)];
      ++accepted_;
      Connection* raw = connection.get();
      connections_.push_back(std::move(connection));
      // Started while lock_ is held. Serve needs that lock to mark the connection ended, so the
      // handle is stored before anyone can try to reap it.
      raw->thread = std::thread([this, raw] { Serve(raw); });
    }
  }

  // The body of a connection's thread. It alternates between reading commands and sending a few
  // frames, so a stop request is seen in the middle of a download. It leaves on a stop, a closed
  // socket, or a false from Answer or StreamSome.
  void Serve(Connection* c) {
    std::string pending;
    char chunk[4096];
    while (!stop_) {
      pollfd wait{c->fd, POLLIN, 0};
      // A download that may send does not wait for input; an idle or held one sleeps in the poll
      // instead of spinning.
      const int ready = poll(&wait, 1, c->download && !Holding(c) ? 0 : kPollMs);
      if (ready > 0) {
        const ssize_t got = recv(c->fd, chunk, sizeof chunk, 0);
        if (got <= 0) break;
        // One read may hold several frames or part of one; the unfinished tail stays in `pending`
        // for the next read.
        pending.append(chunk, static_cast<size_t>(got));
        std::string frame;
        bool open = true;
        while (open && record::TakeFrame(&pending, &frame)) open = Answer(c, frame);
        if (!open) break;
      }
      if (c->download && !StreamSome(c)) break;
    }
    c->download.reset();
    // Closing and marking closed happen under one lock, so DropConnectionsWhere never shuts down a
    // descriptor number that has been closed and reused. `ended` comes last, as it allows the
    // join.
    std::lock_guard<std::mutex> guard(lock_);
    c->info.closed = true;
    close(c->fd);
    c->fd = -1;
    c->ended = true;
  }

  // True while the download is to send nothing: held by its fault, or
  // ahead of the pace.
  bool Holding(Connection* c) {
    // Needs a download to be present. Audio does not count towards the limits, but it is held back
    // along with the pictures.
    const int pictures = c->download->Pictures();
    if (c->faults.stallAfterPictures >= 0 && pictures >= c->faults.stallAfterPictures) return true;
    const int pace = pace_.load();
    const auto now = std::chrono::steady_clock::now();
    // A new pace counts from now and from the current picture, so what was sent under the old one
    // gives neither credit nor debt.
    if (pace != c->pace) {
      c->pace = pace;
      c->pacedSince = now;
      c->pacedFromPicture = pictures;
    }
    if (pace <= 0) return false;
    const int64_t elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - c->pacedSince).count();
    // At 10 pictures a second the first goes at once, as 0 > 0 is false. Then 1 > 0 holds until
    // 100 ms have passed, when the allowance reaches 1.
    return pictures - c->pacedFromPicture > elapsedMs * pace / 1000;
  }

  // The lock covers a whole message, so a push from another thread cannot land inside an answer
  // being written.
  bool Send(Connection* c, const std::string& bytes) {
    std::lock_guard<std::mutex> guard(c->writeLock);
    return c->fd >= 0 && WriteAll(c->fd, bytes, c->faults.splitWrites);
  }

  // False when the connection is to end.
  bool Answer(Connection* c, const std::string& text) {
    Json::Value root;
    // Text that is not a JSON object is ignored and the connection stays open.
    if (!record::ParseFrame(text, &root)) return true;
    const std::string cmd = root.get("cmd", "").asString();
    const std::string serial = root.get("serial", "").asString();
    {
      std::lock_guard<std::mutex> guard(lock_);
      // Recorded before the silence faults are looked at, so a test can see commands that got no
      // answer.
      c->info.commands.push_back(cmd);
    }
    if (c->faults.silence) return true;
    if (cmd == "client_login_download_req" || cmd == "client_login_pushmessage_req") return Login(c, root, cmd, serial);
    // Checked after the login commands, so under this fault logins are still answered.
    if (c->faults.silentAfterLogin) return true;
    if (cmd == "client_keepalive_download_req" || cmd == "client_keepalive_pushmessage_req") {
      {
        std::lock_guard<std::mutex> guard(lock_);
        ++c->info.keepAlives;
      }
      const std::string ack = cmd == "client_keepalive_download_req" ? "client_keepalive_download_ack"
                                                                      : "client_keepalive_pushmessage_ack";
      return Send(c, record::AnswerFrame(ack, 0, "", serial));
    }
    if (cmd == "query_record_req") return AnswerQuery(c, root["data"], serial);
    if (cmd == "start_download_req") return StartDownload(c, root, serial);
    if (cmd == "stop_download_req") {
      // Dropping the stream means no finish notice follows. The stop is acknowledged even when
      // nothing was being sent.
      c->download.reset();
      return Send(c, record::AnswerFrame("stop_download_ack", 0, "", serial));
    }
    return true;
  }

  // Answers 401 before the catalogue is asked, and 404 when there is no catalogue or it does not
  // know the device. A known device without records gets error 0 and an empty list.
  bool AnswerQuery(Connection* c, const Json::Value& data, const std::string& serial) {
    RecordQuery query;
    query.sn = data.get("sn", "").asString();
    query.deviceId = data.get("device_id", 0).asInt64();
    query.channel = data.get("channel", 0).asInt();
    query.start = data.get("s_tm", 0).asInt64();
    query.end = data.get("e_tm", 0).asInt64();
    RecordCatalogue catalogue;
    bool loggedIn = false;
    {
      std::lock_guard<std::mutex> guard(lock_);
      // Copied so that it can be called without lock_; a catalogue that holds its answer back then
      // delays this connection only.
      catalogue = catalogue_;
      loggedIn = c->info.loggedIn;
    }
    if (!loggedIn) return Send(c, record::AnswerFrame("query_record_ack", 401, "not logged in", serial));
    const RecordListing listing = catalogue ? catalogue(query) : RecordListing::NotFound();
    if (!listing.found) return Send(c, record::AnswerFrame("query_record_ack", 404, "device not found", serial));
    Json::Value files(Json::arrayValue);
    for (const RecordFile& file : listing.files) {
      Json::Value entry(Json::objectValue);
      entry["record_name"] = file.name;
      entry["size"] = Json::Int64(file.size);
      entry["s_tm"] = Json::Int64(file.start);
      entry["e_tm"] = Json::Int64(file.end);
      files.append(entry);
    }
    Json::Value answer(Json::objectValue);
    answer["unit"] = listing.unit;
    answer["record_list"] = files;
    return Send(c, record::AnswerFrame("query_record_ack", 0, "", serial, answer));
  }

  // Sends the acknowledgement, then the start notice, and only then creates the stream. Serve
  // sends media after this returns, so no packet can overtake the notices.
  bool StartDownload(Connection* c, const Json::Value& root, const std::string& serial) {
    const RecordDownloadAsk ask = ReadDownloadAsk(root["data"]);
    RecordMediaSource source;
    bool loggedIn = false;
    {
      std::lock_guard<std::mutex> guard(lock_);
      c->info.downloads.push_back(ask);
      // Only a connection's first request takes an entry, and the entry replaces all the faults
      // given at acceptance. A request refused below has used its entry too.
      if (c->info.downloads.size() == 1 && !downloadFaults_.empty()) {
        c->faults = downloadFaults_.front();
        downloadFaults_.pop_front();
      }
      source = source_;
      loggedIn = c->info.loggedIn;
    }
    if (!loggedIn) return Send(c, record::AnswerFrame("start_download_ack", 401, "not logged in", serial));
    // The source runs without lock_, since making a clip can take long. Null or empty media is
    // refused here because DownloadStream::Next needs at least one frame.
    std::shared_ptr<const stream::StreamMedia> media = source ? source(ask) : nullptr;
    if (!media || media->empty()) {
      return Send(c, record::AnswerFrame("start_download_ack", 404, "record not found", serial));
    }
    Json::Value accepted(Json::objectValue);
    accepted["a"] = "record/" + std::to_string(kVideoBitRate);
    if (!Send(c, record::AnswerFrame("start_download_ack", 0, "", serial, accepted))) return false;
    Json::Value audio(Json::objectValue);
    audio["bit_depth"] = 16;
    audio["sample_rate"] = 8000;
    audio["channel_number"] = 1;
    Json::Value notify(Json::objectValue);
    notify["audio"] = audio;
    // Notices the server sends unasked carry serial "0", as they answer no request.
    if (!Send(c, record::AnswerFrame("download_start_notify", 0, "", "0", notify))) return false;
    // Both faults cut a picture in half, and a failure limit of 0 or more wins over the other.
    // They differ in what StreamSome does after the cut.
    const int cut = c->faults.failMidPictureAfter >= 0 ? c->faults.failMidPictureAfter : c->faults.goneMidPictureAfter;
    c->download = std::make_unique<record::DownloadStream>(std::move(media), ask, c->faults.shortExtensions, cut);
    // A new stream counts its pictures from 0, so the old base must go. No real pace is -1, which
    // makes Holding set a new one.
    c->pace = -1;
    return true;
  }

  // Sends the next few frames of the download, and the finish notice
  // after the last; false when the connection is to end.
  bool StreamSome(Connection* c) {
    std::string bytes;
    for (int frames = 0; frames < kFramesPerPass; ++frames) {
      // Checked before each frame, so a limit reached in the middle of a batch stops it there.
      if (Holding(c)) return true;
      const record::StreamStep step = c->download->Next(&bytes);
      if (step == record::StreamStep::kEnd) {
        // Only the stream ends; the connection stays open and can start another download.
        c->download.reset();
        return Send(c, record::AnswerFrame("download_finish_notify", 0, "", "0"));
      }
      if (!Send(c, bytes)) return false;
      if (step == record::StreamStep::kCut) {
        c->download.reset();
        // Gone: the connection ends with the picture half sent.
        if (c->faults.failMidPictureAfter < 0) return false;
        return Send(c, record::AnswerFrame("download_fail_notify", 1, "record read failed", "0"));
      }
    }
    return true;
  }

  // Checks the token through the callback, without lock_, and refuses each login when there is
  // none. A later login replaces the result of an earlier one. A refused client stays connected
  // unless closeAfterLogin is set.
  bool Login(Connection* c, const Json::Value& root, const std::string& cmd, const std::string& serial) {
    const std::string token = root["data"].get("token", "").asString();
    const bool accepted = accept_ && accept_(token);
    {
      std::lock_guard<std::mutex> guard(lock_);
      c->info.loginCommand = cmd;
      c->info.token = token;
      c->info.loggedIn = accepted;
    }
    // The length is given explicitly, and there is no terminator, so the client sees these bytes
    // run into the frame that follows. The bad JSON below is properly terminated and fails only in
    // parsing.
    if (c->faults.garbageFirst && !Send(c, std::string("\x01\x02 not a frame ", 15))) return false;
    if (c->faults.badJsonFirst && !Send(c, "{this is not json}\r\n\r\n")) return false;
    const bool push = cmd == "client_login_pushmessage_req";
    const std::string ack = push ? "client_login_pushmessage_ack" : "client_login_download_ack";
    Json::Value data(Json::objectValue);
    // substr takes a shorter token whole.
    if (accepted && push) data["user"] = token.substr(0, 8);
    if (!Send(c, record::AnswerFrame(ack, accepted ? 0 : 401, accepted ? "" : "token invalid", serial, data))) {
      return false;
    }
    // Comes after the answer and never ends in a terminator, so a client waiting for a whole frame
    // overruns its buffer limit.
    if (c->faults.oversizedFrame) Send(c, "{\"cmd\":\"" + std::string(kOversizedFrameBytes, 'x'));
    return !c->faults.closeAfterLogin;
  }

  // Returns how many push clients the message was written to. Text that is not a JSON object
  // reaches none.
  int Push(const std::string& messageJson) {
    Json::Value message;
    if (!record::ParseFrame(messageJson, &message)) return 0;
    Json::Value data(Json::objectValue);
    data["message"] = message;
    const std::string frame = record::AnswerFrame("push_message_req", 0, "", "0", data);
    std::vector<Connection*> targets;
    {
      std::lock_guard<std::mutex> guard(lock_);
      for (auto& c : connections_) {
        if (c->info.loggedIn && !c->info.closed && c->info.loginCommand == "client_login_pushmessage_req") {
          // The pointers remain valid after the lock is released, because entries leave the list
          // only in Stop.
          targets.push_back(c.get());
        }
      }
    }
    int reached = 0;
    for (Connection* c : targets) reached += Send(c, frame) ? 1 : 0;
    return reached;
  }

  // Shutting the socket down ends its serving thread's read at once, and
  // the client sees the end of the connection as from a server gone away.
  int DropPushConnections() {
    return DropConnectionsWhere([](const Connection& c) { return c.info.loginCommand == "client_login_pushmessage_req"; });
  }

  // The server dies: connects are refused (the port stays held) and every
  // open connection ends, downloads and pushes alike.
  int Down() {
    // Refusal comes first and is waited for, so a client that reconnects as soon as it is dropped
    // cannot get back in.
    Refuse(true);
    return DropConnectionsWhere([](const Connection&) { return true; });
  }

  // Counts the open connections it shuts down. Only the serving thread closes the descriptor,
  // after its read has ended.
  template <typename Which>
  int DropConnectionsWhere(Which which) {
    std::lock_guard<std::mutex> guard(lock_);
    int dropped = 0;
    for (auto& c : connections_) {
      if (c->fd < 0 || c->info.closed || !which(*c)) continue;
      shutdown(c->fd, SHUT_RDWR);
      ++dropped;
    }
    return dropped;
  }

  // A snapshot in order of acceptance, closed connections included; it is empty after Stop.
  std::vector<RecordConnectionInfo> Connections() const {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<RecordConnectionInfo> all;
    for (const auto& c : connections_) all.push_back(c->info);
    return all;
  }

  // Applies to later requests; a running download keeps the media it began with.
  void SetMediaSource(RecordMediaSource source) {
    std::lock_guard<std::mutex> guard(lock_);
    source_ = std::move(source);
  }

  void SetCatalogue(RecordCatalogue catalogue) {
    std::lock_guard<std::mutex> guard(lock_);
    catalogue_ = std::move(catalogue);
  }

  // The count of accepted connections is not reset: three entries set after five connections give
  // each new one the last entry, as min(5, 2) is 2.
  void SetFaults(std::vector<RecordFaults> faults) {
    std::lock_guard<std::mutex> guard(lock_);
    faults_ = std::move(faults);
  }

  // Replaces entries not yet used; each is taken once.
  void FaultNextDownloadConnections(std::vector<RecordFaults> faults) {
    std::lock_guard<std::mutex> guard(lock_);
    downloadFaults_.assign(faults.begin(), faults.end());
  }

  // Zero or less means no pacing. Running downloads pick the change up at their next look.
  void SetPace(int picturesPerSecond) { pace_ = picturesPerSecond > 0 ? picturesPerSecond : 0; }

  // The port really bound, kept after Stop.
  int port_ = 0;

 private:
  std::function<bool(const std::string&)> accept_;
  // Guards the connection list with its info, the listener state, the faults and the two callbacks
  // below.
  mutable std::mutex lock_;
  int listener_ = -1;
  bool refusing_ = false;
  bool listening_ = true;  // the listener's state, changed by the accept thread
  std::condition_variable refusalApplied_;
  // Atomic because the loops read it without the lock.
  std::atomic<bool> stop_{false};
  std::atomic<int> pace_{0};
  std::thread acceptor_;
  std::list<std::unique_ptr<Connection>> connections_;
  std::vector<RecordFaults> faults_;
  std::deque<RecordFaults> downloadFaults_;  // for the next connections that start a download
  RecordMediaSource source_;
  RecordCatalogue catalogue_;
  size_t accepted_ = 0;
};

RecordServer::RecordServer(std::function<bool(const std::string&)> accept)
    : impl_(std::make_unique<Impl>(std::move(accept))) {}
// Threads must be joined before their handles are destroyed, or the program would terminate.
RecordServer::~RecordServer() { Stop(); }
bool RecordServer::Start(int port) { return impl_->Start(port); }
void RecordServer::Stop() { impl_->Stop(); }
int RecordServer::Port() const { return impl_->port_; }
void RecordServer::SetFaults(std::vector<RecordFaults> faults) { impl_->SetFaults(std::move(faults)); }
void RecordServer::FaultNextDownloadConnections(std::vector<RecordFaults> faults) {
  impl_->FaultNextDownloadConnections(std::move(faults));
}
void RecordServer::SetPace(int picturesPerSecond) { impl_->SetPace(picturesPerSecond); }
void RecordServer::SetMediaSource(RecordMediaSource source) { impl_->SetMediaSource(std::move(source)); }
void RecordServer::SetCatalogue(RecordCatalogue catalogue) { impl_->SetCatalogue(std::move(catalogue)); }
void RecordServer::RefuseConnections(bool refuse) { impl_->Refuse(refuse); }
int RecordServer::Push(const std::string& messageJson) { return impl_->Push(messageJson); }
int RecordServer::DropPushConnections() { return impl_->DropPushConnections(); }
int RecordServer::GoDown() { return impl_->Down(); }
// Listens again on the same port; dropped clients have to connect anew.
void RecordServer::ComeBack() { impl_->Refuse(false); }
std::vector<RecordConnectionInfo> RecordServer::Connections() const { return impl_->Connections(); }
size_t RecordServer::ConnectionThreads() const { return impl_->ConnectionThreads(); }

}  // namespace cloudsim
