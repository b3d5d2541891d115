#pragma once
// The simulator's record and push-message server: one loopback TCP port that
// speaks the JSON text frames (ended by an empty line) of record-download and
// push-message sessions. It checks login tokens, answers keepalives, pushes
// scripted messages to every logged-in push connection, and misbehaves per
// connection on request. Its framing is its own; it shares no code with the
// client.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cloudsim/stream/stream_media.h"

namespace cloudsim {

// How one connection misbehaves.
struct RecordFaults {
  bool splitWrites = false;     // every answer leaves one byte a write
  bool garbageFirst = false;    // bytes that start no frame before the login answer
  bool badJsonFirst = false;    // a delimited frame that is not JSON before the login answer
  bool oversizedFrame = false;  // after the login answer, a text frame longer than any receive buffer
  bool silence = false;         // reads everything, answers nothing
  bool closeAfterLogin = false; // the server ends the connection after the login answer
  bool silentAfterLogin = false; // answers the login, then nothing more
  // Every video packet of a download is preceded by one whose header
  // extension runs past its end.
  bool shortExtensions = false;
  // After this many pictures of a download, half the packets of the next
  // picture that travels in several, then download_fail_notify (the
  // server gives up on the record) or the end of the connection (the
  // server is gone). -1: never.
  int failMidPictureAfter = -1;
  int goneMidPictureAfter = -1;
  // After this many pictures the download holds (nothing more is sent,
  // the connection stays) until the client stops it. -1: never.
  int stallAfterPictures = -1;
};

// What a client asks for in query_record_req, and the files it is told of.
struct RecordQuery {
  std::string sn;
  int64_t deviceId = 0;
  int channel = 0;
  int64_t start = 0;  // seconds since 1970
  int64_t end = 0;
};
struct RecordFile {
  std::string name;
  int64_t size = 0;  // in the listing's unit
  int64_t start = 0;
  int64_t end = 0;
};
struct RecordListing {
  bool found = true;  // false: no such device or channel (the query is refused)
  std::string unit = "KB";
  std::vector<RecordFile> files;  // in the order they are sent
  static RecordListing NotFound() {
    RecordListing listing;
    listing.found = false;
    return listing;
  }
};
using RecordCatalogue = std::function<RecordListing(const RecordQuery&)>;

// What a client asks for in start_download_req.
struct RecordDownloadAsk {
  std::string sn;
  int64_t deviceId = 0;
  int channel = 0;
  std::string recordName;
  int64_t size = 0;
  // The index of the last audio and video frame the client holds (-1:
  // none).
  int audioFrameIndex = -1;
  int videoFrameIndex = -1;
  // The span asked for (seconds since 1970): the record's start, and its
  // end or the end of the piece the client wants.
  int64_t start = 0;
  int64_t end = 0;
  // The RTP timestamps of the last video and audio frame and of the last
  // key picture the client holds, 0 when it holds none; a key timestamp
  // between start and end is instead the time the client's piece begins.
  uint32_t startVideoTimestamp = 0;
  uint32_t startAudioTimestamp = 0;
  uint32_t startKeyTimestamp = 0;
};

// The media of the record a download asks for; null when there is none
// (the download is refused).
using RecordMediaSource = std::function<std::shared_ptr<const stream::StreamMedia>(const RecordDownloadAsk&)>;

struct RecordConnectionInfo {
  std::string loginCommand;  // empty until a login came
  std::string token;
  bool loggedIn = false;
  int keepAlives = 0;
  std::vector<RecordDownloadAsk> downloads;  // every start_download_req, in order
  std::vector<std::string> commands;  // every command received, in order
  bool closed = false;
};

class RecordServer {
 public:
  // Tokens that `accept` answers true for may log in.
  explicit RecordServer(std::function<bool(const std::string& token)> accept);
  ~RecordServer();
  RecordServer(const RecordServer&) = delete;
  RecordServer& operator=(const RecordServer&) = delete;

  // Listens on `port` of the loopback address (0: an ephemeral one).
  bool Start(int port = 0);
  void Stop();
  int Port() const;

  void SetMediaSource(RecordMediaSource source);
  void SetCatalogue(RecordCatalogue catalogue);
  // Connection n (0-based) gets faults[n]; the last entry serves every later one.
  void SetFaults(std::vector<RecordFaults> faults);
  // The connections that ask for their first download from now on get
  // these faults in turn, from that download on, whatever connections a
  // client opens meanwhile for its queries or pushes.
  void FaultNextDownloadConnections(std::vector<RecordFaults> faults);
  // Every download, running or to come, sends at most this many pictures
  // a second (with the audio between them); 0: as fast as the client
  // reads, the default.
  void SetPace(int picturesPerSecond);
  // Stops listening (connects are refused) until called with false, which
  // listens again on the same port.
  void RefuseConnections(bool refuse);
  // Sends `messageJson` (the object that goes under data.message) to every
  // connection logged in to the push service; the number it reached.
  int Push(const std::string& messageJson);
  // Ends every connection logged in to the push service, as a server that
  // goes away would; the number it ended.
  int DropPushConnections();
  // The server dies: every open connection ends and connects are refused,
  // while the port stays bound so that no other program takes it; the
  // number of connections it ended. ComeBack listens again on that port.
  int GoDown();
  void ComeBack();
  std::vector<RecordConnectionInfo> Connections() const;
  // The threads the server holds for connections: one per open connection,
  // and one per ended connection until the accept thread joins it (within
  // its next pass, some 20 ms).
  size_t ConnectionThreads() const;

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace cloudsim
