/*
 * Runs the request and receive side of a session over its CIpcClient. Starts and queries only
 * queue a message; login, the read step and stop send the queue and then take receive steps, which
 * cut frames out of one shared buffer. The connection must be up before anything is sent, and
 * login comes before play, because the choice of stream and sound uses its answer. After that the
 * caller alternates ipc_tcp_read_packet, which hands frames to ParseFrame, with
 * ipc_tcp_get_packet, which gives out pointers into the session's own buffers.
 */
#include "ipc_libtcp.h"

#include <cstring>

#include "ipc_bytes.h"
#include "ipc_log.h"

using namespace ipc_tcp;

namespace {

bool Aborted(const ipc_tcp_session& session) { return session.abort && session.abort->load() != 0; }

// The copy has no bound of its own, so callers keep `length` within kMaxRequestPayload (66): login
// text stops at 65 bytes, the fixed payloads at 40.
void Queue(ipc_tcp_session& session, uint8_t msgClass, const uint8_t* payload, uint32_t length) {
  ipc_tcp_message message{};
  message.msgClass = msgClass;
  message.kind = kKindRequest;
  std::memcpy(message.payload, payload, length);
  message.payloadLength = static_cast<int32_t>(length);
  session.requests.push_back(message);
}

// Up to three rounds of waiting for the socket and sending what is left.
int SendRequest(ipc_tcp_session& session, const ipc_tcp_message& message) {
  std::vector<uint8_t> frame;
  if (!BuildFrame(message, frame)) return -1;
  // Kept across the rounds, so a partial write goes on where it stopped; a round that sends 0
  // bytes still uses up one of the three.
  size_t sent = 0;
  for (int round = 0; round < 3; ++round) {
    if (Aborted(session) || !session.client->IsConnected()) return -1;
    int count = session.client->WaitSend(frame.data() + sent, static_cast<int>(frame.size() - sent));
    if (count < 0) return -1;
    sent += static_cast<size_t>(count);
    if (sent == frame.size()) return 0;
  }
  return -1;
}

// Sends the queue in order; a failed request stays at its head.
int SendQueue(ipc_tcp_session& session) {
  while (!session.requests.empty()) {
    if (SendRequest(session, session.requests.front()) != 0) return -1;
    session.requests.pop_front();
  }
  return 0;
}

// 0 a frame was found, 1 bytes were dropped, 2 received what there was,
// -1 a receive failure, -2 aborted.
int ReceiveStep(ipc_tcp_session& session) {
  if (Aborted(session)) return -2;
  // Frames already buffered are used up before the socket is read, since one receive can bring
  // several.
  int found = FindFrame(session);
  if (found != 2) return found;
  uint32_t space = kReceiveBufferBytes - session.writeCursor;
  int count = session.client->WaitRecv(session.receive.data() + session.writeCursor, static_cast<int>(space));
  if (count < 0) return -1;
  session.writeCursor += static_cast<uint32_t>(count);
  return 2;
}

// Moves the picture begun after the one handed out to the front of the unit.
void DropHandedOutPicture(ipc_tcp_session& session) {
  if (session.videoComplete == 0) return;
  // With videoLength 5000 and videoComplete 4200, the 800 bytes of the next picture move to the
  // front and videoLength becomes 800. The ranges may overlap, hence memmove.
  uint32_t rest = session.videoLength - session.videoComplete;
  std::memmove(session.video.data(), session.video.data() + session.videoComplete, rest);
  session.videoLength = rest;
  session.videoComplete = 0;
}

// Reads the frame FindFrame marked last, so it must run before the next FindFrame moves the
// buffer. Codecs and stream count are taken only with result 1.
int ReadLoginAnswer(ipc_tcp_session& session) {
  const uint8_t* frame = session.receive.data() + session.frameStart;
  const uint8_t* payload = frame + kFrameHeadBytes;
  uint32_t payloadLength = session.frameLength - kMinFrameBytes;
  if (frame[6] != kClassLogin || frame[7] != kKindAnswer || payloadLength < 1) return -1;
  int result = payload[0];
  if (result == 1) {
    if (payloadLength < 4) return -1;
    session.login.videoCodec = payload[1];
    session.login.audioCodec = payload[2];
    session.login.streamCount = payload[3];
  }
  session.login.result = result;
  if (result == 1) return 0;
  // A camera answering 0 has not accepted the login: it is refused like a
  // wrong password rather than played without codec values.
  return result == 0 ? 1 : result;
}

}  // namespace

namespace ipc_tcp {

bool BuildFrame(const ipc_tcp_message& message, std::vector<uint8_t>& frame) {
  if (message.payloadLength < 0 || static_cast<uint32_t>(message.payloadLength) > kMaxRequestPayload) return false;
  // The length covers the whole frame: the 2-byte payload {1, 0} of class 2 gives 12 bytes, 51 37
  // 0C 00 00 00 02 03 01 00 00 13.
  uint32_t length = static_cast<uint32_t>(message.payloadLength) + kMinFrameBytes;
  frame.assign(length, 0);
  frame[0] = 'Q';
  frame[1] = '7';
  WriteLe32(&frame[2], length);
  frame[6] = message.msgClass;
  frame[7] = message.kind;
  std::memcpy(&frame[8], message.payload, static_cast<size_t>(message.payloadLength));
  frame[length - 2] = 0x00;
  frame[length - 1] = kEndMark;
  return true;
}

int FindFrame(ipc_tcp_session& session) {
  uint8_t* buffer = session.receive.data();
  // Bytes already used are dropped only here, at the next search, so the frame found last stays
  // readable until then.
  if (session.readCursor > 0) {
    std::memmove(buffer, buffer + session.readCursor, session.writeCursor - session.readCursor);
    session.writeCursor -= session.readCursor;
    session.readCursor = 0;
  }
  uint32_t available = session.writeCursor;
  if (available < 2) return 2;
  uint32_t mark = 0;
  while (mark + 1 < available && !(buffer[mark] == 'Q' && buffer[mark + 1] == '7')) ++mark;
  if (mark + 1 >= available) {
    // No mark: the bytes cannot belong to a frame, except a last 'Q'.
    session.readCursor = buffer[available - 1] == 'Q' ? available - 1 : available;
    IPC_TCP_LOG(Warning, "dropped %u bytes without a frame mark\n", session.readCursor);
    return 2;
  }
  if (mark > 0) IPC_TCP_LOG(Warning, "dropped %u bytes before a frame mark\n", mark);
  session.readCursor = mark;
  // The mark and the length field take 6 bytes; before they are all here the length cannot be
  // read.
  if (available - mark < 6) return 2;
  uint32_t length = ReadLe32(buffer + mark + 2);
  if (length > kMaxFrameBytes || length < kMinFrameBytes) {
    // Neither an over-long nor a too-short length may hold the buffer: the
    // mark and the length go, the search goes on behind them.
    IPC_TCP_LOG(Warning, "frame length %u out of range, dropped\n", length);
    session.readCursor = mark + 6;
    return 1;
  }
  if (available - mark < length) return 2;
  session.frameStart = mark;
  session.frameLength = length;
  // Set before the end mark is tested, so a frame with a wrong end is skipped whole. With mark 3
  // and length 12 the end mark is at index 14 and the search resumes at 15.
  session.readCursor = mark + length;
  if (buffer[mark + length - 1] == kEndMark) return 0;
  IPC_TCP_LOG(Warning, "frame of %u bytes without its end mark, dropped\n", length);
  return 1;
}

}  // namespace ipc_tcp

ipc_tcp_session* ipc_tcp_create(const char* host) {
  auto* session = new ipc_tcp_session;
  session->receive.assign(kReceiveBufferBytes, 0);
  session->video.clear();  // grows with the pictures (Append)
  session->audio.assign(kAudioUnitBytes, 0);
  session->list.assign(kListUnitBytes, 0);
  session->client = std::make_unique<CIpcClient>();
  int status = session->client->Connect2(host);
  // A connection still being set up counts as success; the caller polls ipc_tcp_check_connect
  // until it returns 0.
  if (status == en_tcp_sts_connecting || status == en_tcp_sts_connected) return session;
  ipc_tcp_destroy(session);
  return nullptr;
}

void ipc_tcp_destroy(ipc_tcp_session* session) {
  if (!session) return;
  if (session->client) session->client->Close();
  delete session;
}

int ipc_tcp_check_connect(ipc_tcp_session* session) {
  if (!session) return -1;
  if (!session->client) return -2;
  int status = session->client->ConnectStateCheck();
  if (status == en_tcp_sts_connected) return 0;
  if (status == en_tcp_sts_connecting) return 1;
  return -3;
}

int ipc_tcp_set_abort(ipc_tcp_session* session, const std::atomic<int32_t>* flag) {
  if (!session) return -1;
  // Only the pointer is kept, so the flag must stay alive as long as the session uses it; null
  // turns aborting off.
  session->abort = flag;
  return 0;
}

int ipc_tcp_login(ipc_tcp_session* session, const char* text) {
  if (!session) return -1;
  if (!session->client) return -2;
  size_t length = text ? std::strlen(text) : 0;
  if (length > kMaxLoginTextBytes) {
    IPC_TCP_LOG(Error, "login text of %zu bytes is longer than %u\n", length, kMaxLoginTextBytes);
    return -3;
  }
  Queue(*session, kClassLogin, reinterpret_cast<const uint8_t*>(text ? text : ""), static_cast<uint32_t>(length));
  // Dropped bytes (1) and missing bytes (2) go round again; the first complete frame is taken as
  // the answer, whatever its class. After the first pass the queue is empty and SendQueue does
  // nothing.
  for (;;) {
    if (SendQueue(*session) != 0) return -1;
    int step = ReceiveStep(*session);
    if (step < 0) return step;
    if (step == 0) return ReadLoginAnswer(*session);
  }
}

int ipc_tcp_play_stream(ipc_tcp_session* session, int number) {
  if (!session) return -1;
  if (!session->client) return -2;
  if (number >= 10000) {
    uint8_t payload[40] = {};
    WriteLe32(payload + 8, 1);
    WriteLe32(payload + 12, 10);
    WriteLe32(payload + 16, static_cast<uint32_t>(number));
    Queue(*session, kClassPlaybackStart, payload, sizeof payload);
    return 0;
  }
  // Stream 1 is used only if login reported more than one; with streamCount 1, or any other number
  // below 10000, stream 0 is requested.
  uint8_t stream = number == 1 && session->login.streamCount > 1 ? 1 : 0;
  const uint8_t video[2] = {1, stream};
  Queue(*session, kClassLive, video, sizeof video);
  int audio = session->login.audioCodec;
  // Without a login answer audioCodec is 0, and no sound is requested.
  if (audio >= 1 && audio <= 3) {
    const uint8_t sound[2] = {2, stream};
    Queue(*session, kClassLive, sound, sizeof sound);
  }
  return 0;
}

int ipc_tcp_query_record(ipc_tcp_session* session, uint32_t start, uint32_t end) {
  if (!session) return -1;
  if (!session->client) return -2;
  uint8_t payload[40] = {};
  WriteLe32(payload + 8, start);
  WriteLe32(payload + 16, end);
  // Nothing is sent yet: the next ipc_tcp_read_packet sends it and later ones collect the list.
  Queue(*session, kClassRecordList, payload, sizeof payload);
  return 0;
}

int ipc_tcp_read_packet(ipc_tcp_session* session) {
  if (!session) return -1;
  if (!session->client) return -2;
  // Must precede parsing, which appends at videoLength. It also ends the life of the video pointer
  // given out before, and a picture not fetched by now is lost.
  DropHandedOutPicture(*session);
  session->ready &= ~kReadyVideo;
  if (SendQueue(*session) != 0) return -1;
  int step = ReceiveStep(*session);
  if (step < 0) return step;
  // Dropped bytes and an incomplete frame both mean "call again" to the caller.
  if (step != 0) return 1;
  return ParseFrame(*session);
}

int ipc_tcp_get_packet(ipc_tcp_session* session, const uint8_t** bytes, int* count) {
  if (!session) return -1;
  if (!bytes || !count) return -2;
  *bytes = nullptr;
  *count = 0;
  if ((session->ready & kReadyVideo) && session->videoComplete > 0) {
    // videoLength stays, as the next picture may already have begun behind this one; the next read
    // step removes the picture handed out.
    session->ready &= ~kReadyVideo;
    *bytes = session->video.data();
    *count = static_cast<int>(session->videoComplete);
  } else if ((session->ready & kReadyAudio) && session->audioLength > 0) {
    session->ready &= ~kReadyAudio;
    *bytes = session->audio.data();
    *count = static_cast<int>(session->audioLength);
    // Zero makes the next playback chunk start a new unit; the bytes stay valid until a later read
    // step writes over them.
    session->audioLength = 0;
  } else if ((session->ready & kReadyList) && session->listLength > 0) {
    session->ready &= ~kReadyList;
    *bytes = session->list.data();
    *count = static_cast<int>(session->listLength);
    session->listLength = 0;
  } else {
    return 1;
  }
  return 0;
}

int ipc_tcp_stop(ipc_tcp_session* session) {
  if (!session) return -1;
  if (!session->client) return -2;
  const uint8_t stop[2] = {3, 0};
  Queue(*session, kClassLive, stop, sizeof stop);
  // The received frame is not parsed, and a failure to send or receive does not change the result.
  if (SendQueue(*session) == 0) ReceiveStep(*session);
  return 0;
}
