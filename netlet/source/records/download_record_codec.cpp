/*
 * Turns a DownloadRecord into its fixed-size file bytes and back by walking the fields in file
 * order. Writer appends to a string and Reader moves a pointer forward, so no offset is written
 * down: the place of a field follows from the widths of those before it. Encoder and decoder must
 * therefore change together, field for field, padding included. The decoders share the stretches
 * that both versions lay out alike and differ in the sizes, the padding and the index entries
 * between them.
 */
#include "download_record_codec.h"

#include <cstring>

namespace netlet {
namespace {

class Writer {
 public:
  explicit Writer(std::string* out) : out_(out) {}
  template <typename T>
  void Number(T value) {
    // The low byte goes first, whatever the byte order of the machine: a 32-bit 4392 (0x1128)
    // becomes 28 11 00 00. A negative value is sign-extended by the cast, so its low bytes are its
    // two's complement form and Reader gets the same number back. The width is that of the
    // argument's type; changing a field's type changes the record length.
    for (size_t i = 0; i < sizeof(T); ++i) out_->push_back(static_cast<char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF));
  }
  void Bytes(const void* data, size_t size) { out_->append(static_cast<const char*>(data), size); }
  void Zero(size_t size) { out_->append(size, '\0'); }

 private:
  std::string* out_;
};

// Keeps no end pointer, so the caller must pass a whole record; ReadRecords does this by stopping
// before a partial one.
class Reader {
 public:
  explicit Reader(const uint8_t* bytes) : at_(bytes) {}
  template <typename T>
  T Number() {
    uint64_t value = 0;
    for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<uint64_t>(at_[i]) << (8 * i);
    at_ += sizeof(T);
    return static_cast<T>(value);
  }
  void Bytes(void* data, size_t size) {
    std::memcpy(data, at_, size);
    at_ += size;
  }
  void Skip(size_t size) { at_ += size; }

 private:
  const uint8_t* at_;
};

// The array size is the width in the file, so resizing a text field of the record moves everything
// after it. The last byte is forced to zero because the file may hold a field without a
// terminator; a text that fills the whole field loses its last character.
template <size_t N>
void ReadText(Reader& in, char (&field)[N]) {
  in.Bytes(field, N);
  field[N - 1] = '\0';
}

void WriteKey(Writer& out, const ServerKey& key) {
  out.Number(key.emType);
  out.Bytes(key.achDeviceSn, sizeof key.achDeviceSn);
  out.Bytes(key.achSn, sizeof key.achSn);
  out.Number(key.dwAutoID);
  out.Number(key.dwChannel);
  out.Number(key.dwQueryKind);
  out.Bytes(key.achSecondText, sizeof key.achSecondText);
}

void ReadKey(Reader& in, ServerKey* key) {
  key->emType = in.Number<int32_t>();
  ReadText(in, key->achDeviceSn);
  ReadText(in, key->achSn);
  key->dwAutoID = in.Number<uint32_t>();
  key->dwChannel = in.Number<uint32_t>();
  key->dwQueryKind = in.Number<uint32_t>();
  ReadText(in, key->achSecondText);
}

// Makes 32 bytes: the three zeros bring frameIndex to byte 8 and the four zeros bring the 64-bit
// offset to byte 16. EncodeIndexEntry in side_files.cpp uses the same layout.
void WriteEntry(Writer& out, const MediaIndexEntry& entry) {
  out.Number(entry.kind);
  out.Number(entry.keyFrame);
  out.Zero(3);
  out.Number(entry.frameIndex);
  out.Zero(4);
  out.Number(entry.offset);
  out.Number(entry.size);
  out.Number(entry.timestamp);
}

MediaIndexEntry ReadEntry31(Reader& in) {
  MediaIndexEntry entry{};
  entry.kind = in.Number<uint32_t>();
  entry.keyFrame = in.Number<uint8_t>();
  in.Skip(3);
  entry.frameIndex = in.Number<int32_t>();
  in.Skip(4);
  entry.offset = in.Number<uint64_t>();
  entry.size = in.Number<uint32_t>();
  entry.timestamp = in.Number<uint32_t>();
  return entry;
}

// The 24-byte entry of a 3.0 record: a 32-bit offset, no zero word.
MediaIndexEntry ReadEntry30(Reader& in) {
  MediaIndexEntry entry{};
  entry.kind = in.Number<uint32_t>();
  entry.keyFrame = in.Number<uint8_t>();
  in.Skip(3);
  entry.frameIndex = in.Number<int32_t>();
  entry.offset = in.Number<uint32_t>();
  entry.size = in.Number<uint32_t>();
  entry.timestamp = in.Number<uint32_t>();
  return entry;
}

// Bytes 0 to 4211 are the same in both versions.
void ReadCommonHead(Reader& in, DownloadRecord* record) {
  record->nRecordKind = in.Number<uint32_t>();
  record->fileIndex = in.Number<uint32_t>();
  record->fileCount = in.Number<uint32_t>();
  record->dwGroupStart = in.Number<int32_t>();
  record->dwReserved = in.Number<uint32_t>();
  ReadKey(in, &record->key);
  record->emRecordState = in.Number<int32_t>();
  ReadText(in, record->achRecordID);
  ReadText(in, record->achGroupName);
  ReadText(in, record->achShowName);
  ReadText(in, record->achFileName);
  ReadText(in, record->achRecordName);
  ReadText(in, record->achSavePath);
}

// The fields both versions lay out alike, from the overlay width on.
void ReadOverlayAudioAndTimes(Reader& in, DownloadRecord* r) {
  r->nOverlayWidth = in.Number<int32_t>();
  r->nOverlayHeight = in.Number<int32_t>();
  r->nDeviceType = in.Number<int32_t>();
  r->nAudioCodec = in.Number<int32_t>();
  r->nChannels = in.Number<int32_t>();
  r->nPCMBitSize = in.Number<int32_t>();
  r->nSampleRate = in.Number<int32_t>();
  // Seven 32-bit numbers take 28 bytes; these four bring the 64-bit times to a multiple of 8 in
  // both versions. The whole stretch is 64 bytes long.
  in.Skip(4);
  r->s_tm = in.Number<int64_t>();
  r->e_tm = in.Number<int64_t>();
  r->tListTime = in.Number<int64_t>();
  r->tDoneTime = in.Number<int64_t>();
}

void ReadTail(Reader& in, DownloadRecord* r) {
  r->nTickCount = in.Number<int32_t>();
  r->dwReserved2 = in.Number<uint32_t>();
  r->bitrate = in.Number<int32_t>();
}

}  // namespace

std::string ListHeader31() {
  std::string header(kListHeader31);
  header.resize(kListHeaderBytes, '\0');
  return header;
}

// The result must be exactly kRecord31Bytes long, since the loader finds the next record by that
// step alone.
std::string EncodeRecord31(const DownloadRecord& r) {
  std::string bytes;
  bytes.reserve(kRecord31Bytes);
  Writer out(&bytes);
  out.Number(r.nRecordKind);
  out.Number(r.fileIndex);
  out.Number(r.fileCount);
  out.Number(r.dwGroupStart);
  out.Number(r.dwReserved);
  WriteKey(out, r.key);
  out.Number(r.emRecordState);
  out.Bytes(r.achRecordID, sizeof r.achRecordID);
  out.Bytes(r.achGroupName, sizeof r.achGroupName);
  out.Bytes(r.achShowName, sizeof r.achShowName);
  out.Bytes(r.achFileName, sizeof r.achFileName);
  out.Bytes(r.achRecordName, sizeof r.achRecordName);
  out.Bytes(r.achSavePath, sizeof r.achSavePath);
  // The common head ends at byte 4212; the padding puts the 64-bit file size at 4216, a multiple
  // of 8.
  out.Zero(4);
  out.Number(r.dwFileSize);
  out.Number(r.nOverlayWidth);
  out.Number(r.nOverlayHeight);
  out.Number(r.nDeviceType);
  out.Number(r.nAudioCodec);
  out.Number(r.nChannels);
  out.Number(r.nPCMBitSize);
  out.Number(r.nSampleRate);
  out.Zero(4);
  out.Number(r.s_tm);
  out.Number(r.e_tm);
  out.Number(r.tListTime);
  out.Number(r.tDoneTime);
  out.Number(r.dwDownSize);
  out.Number(r.nTickBytes);
  out.Number(r.start_i_timestamp);
  out.Number(r.start_rtp_video_timestamp);
  out.Number(r.start_rtp_audio_timestamp);
  WriteEntry(out, r.lastAudioEntry);
  WriteEntry(out, r.lastVideoEntry);
  out.Number(r.nTickCount);
  out.Number(r.dwReserved2);
  out.Number(r.bitrate);
  out.Zero(4);
  return bytes;
}

DownloadRecord DecodeRecord31(const uint8_t* bytes) {
  DownloadRecord r{};
  Reader in(bytes);
  ReadCommonHead(in, &r);
  in.Skip(4);
  r.dwFileSize = in.Number<uint64_t>();
  ReadOverlayAudioAndTimes(in, &r);
  r.dwDownSize = in.Number<uint64_t>();
  r.nTickBytes = in.Number<int32_t>();
  r.start_i_timestamp = in.Number<uint32_t>();
  r.start_rtp_video_timestamp = in.Number<uint32_t>();
  r.start_rtp_audio_timestamp = in.Number<uint32_t>();
  r.lastAudioEntry = ReadEntry31(in);
  r.lastVideoEntry = ReadEntry31(in);
  // Ends at byte 4388; the four zero bytes that close a 3.1 record are left unread.
  ReadTail(in, &r);
  return r;
}

// Starts from FreshDownloadRecord instead of zeros, so a field that is not read below keeps the
// value given there. The 32 bytes missing against 3.1 are 8 before and in the file size, 4 in the
// downloaded size, 8 in each of the two index entries and 4 at the end.
DownloadRecord DecodeRecord30(const uint8_t* bytes) {
  DownloadRecord r = FreshDownloadRecord();
  Reader in(bytes);
  ReadCommonHead(in, &r);
  // Four bytes right at 4212, without the padding of 3.1, and widened to the 64-bit field.
  r.dwFileSize = in.Number<uint32_t>();
  ReadOverlayAudioAndTimes(in, &r);
  r.dwDownSize = in.Number<uint32_t>();
  in.Skip(4);  // the tick bytes start again at 0
  r.nTickBytes = 0;
  r.start_i_timestamp = in.Number<uint32_t>();
  r.start_rtp_video_timestamp = in.Number<uint32_t>();
  r.start_rtp_audio_timestamp = in.Number<uint32_t>();
  r.lastAudioEntry = ReadEntry30(in);
  r.lastVideoEntry = ReadEntry30(in);
  ReadTail(in, &r);
  return r;
}

}  // namespace netlet
