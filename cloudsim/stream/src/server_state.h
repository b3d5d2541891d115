#pragma once
// What the stream server's threads share: the configuration, the switches,
// the journal of what arrived, the registry of logged-in sessions that the
// login limits count, and the broadcasts the test asks for.
#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "cloudsim/stream_server.h"

namespace cloudsim::stream {

struct StreamServer::State {
  explicit State(StreamServerConfig serverConfig);

  const StreamServerConfig config;  // media already padded
  std::atomic<bool> running{false};

  StreamSwitches CurrentSwitches() const;
  void SetSwitches(const StreamSwitches& value);
  // The one-shot fault, taken (and cleared) when this connection qualifies;
  // the session notes the pictures it had been sent when it was hit.
  StreamFault TakeFault(int connection, size_t framesOnConnection);
  // Whether `connection` is logged in and open now.
  bool HasSession(int connection) const;

  const StreamChannel* FindChannel(const std::string& serial, uint8_t channel) const;
  const StreamChannel* FindDevice(const std::string& serial) const;
  // The login's result; a 0 registers the session until Leave.
  int32_t Admit(int connection, const LoginRequest& request, const StreamChannel** channel);
  void Leave(int connection);
  // What a logged-in connection was sent so far.
  void NoteSent(int connection, size_t picturesSent, size_t queuedBytes);
  std::vector<SessionRecord> Sessions() const;

  std::optional<Bytes> TakeDeviceData();
  void QueueDeviceData(const Bytes& data);
  void AddOtherUserData(const std::string& sender, const std::string& text);
  // Counts a status report (or a device's status answer) and keeps its device data.
  void ReceiveStatus(const Bytes& deviceData) {
    statusReports += 1;
    if (!deviceData.empty()) Append(deviceDataReceived, deviceData);
  }
  // Other-user messages from index `from` on.
  std::vector<std::pair<std::string, std::string>> OtherUserDataFrom(size_t from) const;

  template <typename T>
  void Append(std::vector<T>& journal, T entry) {
    std::lock_guard<std::mutex> lock(mutex);
    journal.push_back(std::move(entry));
  }
  template <typename T>
  std::vector<T> Copy(const std::vector<T>& journal) const {
    std::lock_guard<std::mutex> lock(mutex);
    return journal;
  }

  mutable std::mutex mutex;
  std::vector<MessageRecord> messages;
  std::vector<LoginRecord> logins;
  std::vector<ActionRecord> actions;
  std::vector<Bytes> deviceDataReceived;
  std::vector<TalkRecord> talk;
  std::vector<RecordQueryRecord> recordQueries;
  std::vector<HistoryQueryRecord> historyQueries;
  std::atomic<size_t> statusReports{0};
  std::atomic<int> connections{0};
  std::atomic<int> open{0};
  std::atomic<int> keyExchanges{0};
  std::atomic<size_t> framesSent{0};
  std::atomic<size_t> largestSendQueue{0};
  std::atomic<int> cutOff{0};
  std::atomic<uint64_t> offlineNotices{0};
  std::atomic<uint64_t> drops{0};

  std::mutex threadsMutex;
  std::vector<std::thread> threads;

 private:
  struct Session {
    const StreamChannel* channel = nullptr;
    uint32_t options = 0;
    SessionRecord record;
  };
  int32_t Check(const LoginRequest& request, const StreamChannel* channel) const;
  Session* FindSession(int connection);

  StreamSwitches switches_;
  std::vector<Session> sessions_;
  std::deque<Bytes> deviceData_;
  std::vector<std::pair<std::string, std::string>> otherUserData_;
};

StreamMedia PadKeyPictures(StreamMedia media, size_t size);

}  // namespace cloudsim::stream
