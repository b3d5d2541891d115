#!/usr/bin/env python3
"""Writes the binary seeds of the fuzz targets into fuzz/corpus/<target>/.

The seeds are committed; run this again only to change them. Each seed is a
small valid input of its parser, laid out as the wire or file format has it
(little-endian, as the device-stream protocol is).
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "corpus")


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# --- device-stream protocol -------------------------------------------------

CID_EXCHANGE_KEY_RESPONSE = 0x00000001
CID_QUERY_DEVICE_RESPONSE = 0x02040002
CID_LOGIN_RESPONSE = 0x03040002
CID_FRAME_INFO = 0x03040006
CID_FRAME_DATA = 0x03040008
CID_TS_DATA_INFO = 0x0304000D
CID_NVR_HISTORY_LIST = 0x03040012
CID_DIRECT_FRAME_DATA = 0x01040006

AUDIO, KEY = 0x01, 0x02


def message(command, body):
    return struct.pack("<HI", 6 + len(body), command) + body


def u8(v):
    return struct.pack("<B", v)


def u16(v):
    return struct.pack("<H", v)


def u32(v):
    return struct.pack("<I", v)


def frame_info(options, seq, av_seq, size, data=b""):
    mask = 0x01 | 0x08 | 0x100 | (0x04 if data else 0)
    body = u32(mask) + u32(options)
    body += u8(0) + u16(0) + u32(seq) + u32(seq * 40) + u32(size)
    if data:
        body += u32(len(data)) + data
    body += u32(av_seq) + u8(1) + u8(2) + u8(0)
    return message(CID_FRAME_INFO, body)


def frame_piece(command, options, seq, av_seq, size, offset, data):
    mask = 0x01 | 0x02 | 0x04 | 0x08
    body = u32(mask) + u32(options)
    body += u8(0) + u16(0) + u32(seq) + u32(offset) + u32(len(data)) + data
    body += u32(seq * 40) + u32(size) + u32(av_seq)
    return message(command, body)


def coded_text(code, text):
    return u32(code) + text + b"\0"


def stream_seeds():
    small = bytes(range(64))
    write("stream_messages", "frame-info", b"\0" + frame_info(KEY, 1, 1, len(small), small))
    write("stream_messages", "frame-data", b"\0" + frame_piece(CID_FRAME_DATA, KEY, 2, 2, 300, 0, bytes(300)))
    write("stream_messages", "direct-frame-data",
          b"\0" + frame_piece(CID_DIRECT_FRAME_DATA, AUDIO, 3, 3, 40, 0, bytes(40)))
    write("stream_messages", "login-response",
          b"\0" + message(CID_LOGIN_RESPONSE, u32(0x01) + u32(0) + coded_text(0, b"ok")))
    write("stream_messages", "exchange-key-response",
          b"\0" + message(CID_EXCHANGE_KEY_RESPONSE, u32(0x01) + u32(0) + u16(8) + bytes(range(8))))
    write("stream_messages", "ts-data-info",
          b"\0" + message(CID_TS_DATA_INFO, u32(0x01) + u32(0) + u32(1) + u32(2) + u32(3)))
    write("stream_messages", "nvr-history-list",
          b"\0" + message(CID_NVR_HISTORY_LIST, u32(0x01) + u32(0) + u32(1) + u32(100) + u32(200)))
    # Scrambled: eight key bytes, then a message scrambled with them (the
    # fuzzer reaches the plain form through the unscrambler).
    write("stream_messages", "scrambled-frame-info",
          b"\1" + bytes(range(1, 9)) + frame_info(0, 4, 4, 16, bytes(16)))
    datagram = message(CID_QUERY_DEVICE_RESPONSE, u32(0x01) + u32(0) + b"\0" + coded_text(0, b"") + u16(0))
    write("stream_messages", "entry-datagram", b"\2" + datagram)

    # Frame reassembly: first byte = read size and clock step (see harness).
    key = frame_info(KEY, 1, 1, 300)
    pieces = frame_piece(CID_FRAME_DATA, KEY, 1, 1, 300, 0, bytes(300))
    pieces += frame_piece(CID_FRAME_DATA, 0, 2, 2, 200, 0, bytes(200))
    write("frame_reassembly", "key-frame-in-pieces", b"\x13" + key + pieces)
    inline = frame_info(KEY, 1, 1, 32, bytes(32)) + frame_info(0, 2, 2, 32, bytes(32))
    inline += frame_info(AUDIO, 1, 1, 16, bytes(16))
    write("frame_reassembly", "small-frames", b"\x0f" + inline)
    late = frame_info(KEY, 1, 1, 100) + frame_info(KEY, 2, 2, 8, bytes(8))
    write("frame_reassembly", "incomplete-then-next-key", b"\xf4" + late)
    direct = frame_piece(CID_DIRECT_FRAME_DATA, KEY, 1, 1, 9000, 0, bytes(8192))
    direct += frame_piece(CID_DIRECT_FRAME_DATA, KEY, 1, 1, 9000, 8192, bytes(808))
    write("frame_reassembly", "direct-key-frame", b"\x21" + direct)


# --- pictures ----------------------------------------------------------------


def png(width, height, colour_type, rows):
    def chunk(kind, payload):
        return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))

    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    raw = b"".join(b"\0" + row for row in rows)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def jpeg(width, height, pixel_format):
    """A tiny JPEG made by the ffmpeg program (the encoder is not ours)."""
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "seed.jpg")
        subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i",
                        f"testsrc=size={width}x{height}:rate=1", "-frames:v", "1",
                        "-pix_fmt", pixel_format, "-q:v", "10", out], check=True)
        with open(out, "rb") as f:
            return f.read()


def picture_seeds():
    write("picture", "rgba-4x3.png", png(4, 3, 6, [bytes(range(i, i + 16)) for i in range(3)]))
    write("picture", "grey-2x2.png", png(2, 2, 0, [b"\x00\xff", b"\x80\x40"]))
    write("picture", "rgb-16x8.jpg", jpeg(16, 8, "yuvj420p"))
    write("picture", "grey-8x8.jpg", jpeg(8, 8, "gray"))


# --- direct camera -----------------------------------------------------------


def camera_frame(msg_class, kind, payload):
    return b"Q7" + u32(len(payload) + 10) + u8(msg_class) + u8(kind) + payload + b"\0\x13"


def camera_seeds():
    login = camera_frame(1, 4, bytes([1, 1, 1, 2]))
    picture = b"\0\0\0\1\x67" + bytes(20) + b"\0\0\0\1\x65" + bytes(200)
    next_picture = b"\0\0\0\1\x41" + bytes(100)
    live = camera_frame(2, 4, b"\1" + picture) + camera_frame(2, 4, b"\1" + next_picture)
    live += camera_frame(2, 4, bytes([2, 0, 0, 0, 0]) + bytes(160))
    write("camera_frames", "login-then-live", b"\x03" + login + live)
    write("camera_frames", "live-only", b"\x00" + live)
    entries = b"".join(u32(start) + u32(0) + u32(start + 60) + u32(0) for start in (100, 200, 300))
    listing = bytes(8) + u32(3) + u32(0) + u32(3) + bytes(20) + entries
    write("camera_frames", "record-list", b"\x08" + camera_frame(0x35, 4, listing))

    def playback(media, total, chunk, codec, key):
        payload = bytearray(88 + len(chunk))
        payload[16:20] = u32(media)
        payload[28:32] = u32(total)
        payload[56:58] = u16(codec)
        payload[58:60] = u16(key)
        payload[72:76] = u32(len(chunk))
        payload[88:] = chunk
        return camera_frame(0x29, 4, bytes(payload))

    chunk = picture[:120]
    rest = picture[120:]
    replay = playback(2, len(picture), chunk, 0, 1) + playback(2, len(picture), rest, 0, 1)
    write("camera_frames", "playback-in-chunks", b"\x06" + replay)
    write("camera_frames", "garbage-then-frame", b"\x00" + b"Q7Q\xff\0\0\0xyz" + live)


# --- media buffer -------------------------------------------------------------


def media_buffer_seeds():
    """Byte strings the harness reads as call sequences (FuzzedDataProvider)."""
    import random
    generator = random.Random(27)
    for name, length in (("short-run", 64), ("medium-run", 512), ("long-run", 2048)):
        write("media_buffer", name, bytes(generator.randrange(256) for _ in range(length)))


# --- H.264 / H.265 units as the player receives them ------------------------

# Parameter sets as the ffmpeg program's encoders wrote them: 4:4:4
# interlaced and 4:2:2 H.264, H.265 with one and with two sub-layers.
H264_SPS_444_INTERLACED = "0000000167f40015919b282c25fbc044000003000400000300c87c50a658"
H264_SPS_422 = "00000001677a001ebcd940a42fe227c044000003000400000300c83c58b658"
H264_PPS = "0000000168ebe3cb22c0"
HEVC_VPS = "0000000140010c01ffff0408000003009e0800000300003c959809"
HEVC_SPS = ("000000014201010408000003009e0800000300003c90014901739ef2cacd24995e02dc08"
            "0800100000030010000003019080")
HEVC_SPS_SUB_LAYERS = ("000000014201020408000003009e0800000300003c000090014101e2cb2b3159a4932bc0"
                       "5b810100020000030002000003003210")
HEVC_PPS = "000000014401c172860c4624"
OVERLAY_UUID = bytes.fromhex("9af17e0441d14f7c97c143264f99af5a")


def escaped(raw):
    out, zeros = bytearray(), 0
    for b in raw:
        if zeros >= 2 and b <= 3:
            out.append(3)
            zeros = 0
        out.append(b)
        zeros = zeros + 1 if b == 0 else 0
    return bytes(out)


def overlay_sei(count):
    boxes = b"".join(struct.pack("<4f", i / 10, i / 20, 0.5, 0.25) + bytes(12) for i in range(29))
    record = u8(count) + bytes(19) + boxes + bytes(16)
    payload = OVERLAY_UUID + record
    size = len(payload)
    return b"\0\0\0\1\x06\x05" + b"\xff" * (size // 255) + u8(size % 255) + escaped(payload) + b"\x80"


def bitstream_seeds():
    slice_start = bytes.fromhex("0000000165888400")
    for name, units in (("h264-444-interlaced", [H264_SPS_444_INTERLACED, H264_PPS]),
                        ("h264-422", [H264_SPS_422, H264_PPS]),
                        ("hevc", [HEVC_VPS, HEVC_SPS, HEVC_PPS]),
                        ("hevc-sub-layers", [HEVC_VPS, HEVC_SPS_SUB_LAYERS, HEVC_PPS])):
        write("video_bitstream", name, b"".join(bytes.fromhex(u) for u in units) + slice_start)
    write("video_bitstream", "overlay-sei", overlay_sei(3))
    write("video_bitstream", "overlay-sei-with-slice", overlay_sei(29) + slice_start + bytes(1100))


# --- stored files ------------------------------------------------------------


def text_field(text, size):
    return text.encode() + bytes(size - len(text))


def download_record(key, state, name, url, folder, downloaded=0):
    record = text_field(key, 128) + struct.pack("<i", state) + bytes(12)
    record += struct.pack("<iiiiqqi", 0, 0, 1700000000, 0, 1000, downloaded, 0)
    record += text_field(name, 256) + text_field(url, 512) + text_field(folder, 1024) + struct.pack("<i", 0)
    assert len(record) == 1976
    return record


def download_store_seeds():
    header = text_field("Download Url Version 3.0", 32)
    finished = download_record("k1", 4, "a.mp4", "http://127.0.0.1/a.mp4", "/tmp/dl/", 1000)
    queued = download_record("k2", 1, "b.mp4", "http://127.0.0.1/b.mp4", "/tmp/dl/")
    running = download_record("k3", 2, "../c.mp4", "http://127.0.0.1/c.mp4", "relative/", 10)
    write("download_list_db", "one-finished", header + finished)
    write("download_list_db", "queued-and-running", header + queued + running)
    write("download_list_db", "old-header", text_field("Download Url Version 2.0", 32) + queued)


def device_settings_seeds():
    def record(key, device, channel, rate, ratio, speed):
        return text_field(key, 128) + struct.pack("<IIiii", device, channel, rate, ratio, speed)

    v4 = text_field("Device Sub Setting Version 4.0", 32)
    write("device_settings_db", "version-4", v4 + record("7#1@2", 7, 2, 1, 0, 5) + record("8#1@1", 8, 1, 0, 2, 3))
    v3 = text_field("Device Sub Setting Version 3.0", 32) + struct.pack("<IIiii", 7, 2, 1, 1, 4)
    write("device_settings_db", "version-3", v3)
    write("device_settings_db", "repeated-key", v4 + record("7#1@2", 7, 2, 1, 0, 5) + record("7#1@2", 7, 2, 0, 1, 1))


# --- FLV tags over RTMP -------------------------------------------------------


def flv_tag(kind, timestamp, payload):
    size = struct.pack(">I", len(payload))[1:]
    time = struct.pack(">I", timestamp & 0xFFFFFF)[1:] + u8(timestamp >> 24)
    return u8(kind) + size + time + payload


def rtmp_seeds():
    record = bytes([1, 0x42, 0xC0, 0x0D, 0xFF, 0xE1, 0, 4, 0x67, 0x42, 0xC0, 0x0D, 1, 0, 2, 0x68, 0xCE])
    avc_header = flv_tag(9, 0, bytes([0x17, 0, 0, 0, 0]) + record)
    key = flv_tag(9, 40, bytes([0x17, 1, 0, 0, 0x10]) + u32(2)[::-1] + b"\x65\x88")
    inter = flv_tag(9, 80, bytes([0x27, 1, 0xFF, 0xFF, 0xF0]) + u32(2)[::-1] + b"\x41\x9a")
    aac_header = flv_tag(8, 0, bytes([0xAF, 0, 0x12, 0x10]))
    aac = flv_tag(8, 60, bytes([0xAF, 1, 0x21, 0x10, 0x05]))
    metadata = flv_tag(18, 0, b"\x02\x00\x0aonMetaData\x05")
    write("rtmp_tags", "avc-and-aac", b"\0" + metadata + avc_header + aac_header + key + aac + inter)
    write("rtmp_tags", "late-time", b"\0" + avc_header + flv_tag(9, 0x01000000, bytes([0x17, 1, 0, 0, 0]) + bytes(6)))
    write("rtmp_tags", "not-avc", b"\0" + flv_tag(9, 0, bytes([0x12, 0, 0, 0, 0, 1])))
    # Raw chunk stream: one audio message on chunk stream 4, then its chunk
    # header again for a second message of the same size (header form 2).
    raw = bytes([4]) + bytes([0, 0, 10]) + bytes([0, 0, 5]) + u8(8) + u32(1) + bytes([0xAF, 1, 1, 2, 3])
    raw += bytes([0x84]) + bytes([0, 0, 20]) + bytes([0xAF, 1, 4, 5, 6])
    write("rtmp_tags", "raw-chunks", b"\1" + raw)


# --- netlet: pushed messages, RTP packets, the download list, side indexes --

def push_message_seeds():
    when = b"\x07\x1a\x0b\x0e\x09"  # message id 7, then year, month, day and hour bytes
    for name, message in [
        ("image-and-store", '{"type":2,"sub_type":0,"images":["a","b"],"text":"t","relation":{"storeid":"4"}}'),
        ("numbers-out-of-range", '{"type":2,"sub_type":17,"widget_id":9e73,"store_id":-1e300,"time":12.5}'),
        ("alarm-with-relation", '{"type":2,"sub_type":36,"widget_id":7,"relation":{"device_id":3,"channel":1}}'),
    ]:
        text = '{"cmd":"push_message_req","data":{"message":' + message + '}}'
        write("push_messages", name, when + text.encode())


def record_query_seeds():
    files = ('{"error":0,"data":{"unit":"KB","record_list":['
             '{"record_name":"a.mp4","size":2048,"s_tm":1700000000,"e_tm":1700000600},'
             '{"record_name":"b.mp4","size":100,"s_tm":1700000600,"e_tm":1700000900}]}}')
    # query kind, then the asked range (two little-endian 64-bit seconds)
    for name, kind, start, end, text in [
        ("every-file", 0, 1700000000, 1700001000, files),
        ("merged-clipped", 2, 1700000100, 1700000300, files),
        ("refused", 4, 0, 0, '{"error":3,"reason":"no such device"}'),
    ]:
        write("record_query", name, bytes([kind]) + struct.pack("<qq", start, end) + text.encode())


def family_handler_seeds():
    # two bytes pick the export of the walk's table, then the answers, each
    # ended by a zero byte; an answer starting 0x01 is a failed transfer
    write("family_handlers", "first-export-ok", b"\x00\x00" + b'{"code":0,"msg":"ok","data":{}}')
    write("family_handlers", "store-list-then-failure", b"\x0a\x00" + b'{"code":0,"data":[{"id":1}]}\x00\x01')
    # one seed for every export of the table, so that a run reaches each
    # handler from its start: a success with a one-row list, then a plain one
    answers = b'{"code":0,"msg":"ok","data":[{"id":1,"name":"a"}],"total":1}\x00{"code":0,"data":{}}'
    for index, name in enumerate(walk_rows()):
        write("family_handlers", "export-%03d-%s" % (index, name), struct.pack("<H", index) + answers)


def walk_rows():
    # the rows of the export walk's tables in the harness's order: every plain
    # export, then each kinded export once per kind ("Sdk_X-kind-7")
    apigate = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "apigate")
    with open(os.path.join(apigate, "tests", "pipeline", "queued_exports.h"), encoding="utf-8") as f:
        table = f.read()
    with open(os.path.join(apigate, "include", "apigate", "device_setting_records.h"), encoding="utf-8") as f:
        setting_types = dict(re.findall(r"^  (emSetting[A-Za-z0-9]+) = (\d+),", f.read(), re.M))
    plain, kinded = table.split("kWalkKindedExports[] = {")
    rows = re.findall(r'^    \{"(Sdk_[A-Za-z0-9_]+)"', plain.split("kWalkQueuedExports[] = {")[1], re.M)
    last_type = re.search(r"kWalkDeviceSettingTypes = (emSetting[A-Za-z0-9]+) \+ 1;", plain).group(1)
    counts = {"kWalkDeviceSettingTypes": int(setting_types[last_type]) + 1}
    counts.update((name, int(value)) for name, value in re.findall(r"constexpr int (kWalk\w+) = (\d+);", plain))
    for name, kinds in re.findall(r'^    \{"(Sdk_[A-Za-z0-9_]+)", (\w+),', kinded, re.M):
        rows += ["%s-kind-%d" % (name, kind) for kind in range(counts[kinds])]
    return rows


def rtp(payload_type, seq, timestamp, payload, marker=True, extension=False):
    first = 0x80 | (0x10 if extension else 0)
    head = struct.pack(">BBHII", first, (0x80 if marker else 0) | payload_type, seq, timestamp, 0x1234)
    if extension:
        head += struct.pack(">HH", 0xABAC, 3) + struct.pack(">III", 1, 2, 3)
    return head + payload


def framed(packets):
    return b"".join(struct.pack(">H", len(p)) + p for p in packets)


def rtp_seeds():
    idr = b"\x65" + bytes(40)
    write("rtp_packets", "h264-single-units", framed([rtp(96, 1, 90, b"\x67\x42\x00\x1e", False),
                                                   rtp(96, 2, 90, idr)]))
    fu = [rtp(96, 3 + i, 180, bytes([0x7C, (0x80 if i == 0 else 0x40 if i == 2 else 0) | 5]) + bytes(30), i == 2)
          for i in range(3)]
    write("rtp_packets", "h264-fragments", framed(fu))
    vps = bytes([0x40, 0x01]) + bytes(8)
    write("rtp_packets", "h265-param-sets-then-picture",
          framed([rtp(97, 1, 90, vps, False), rtp(97, 2, 90, bytes([0x26, 0x01]) + bytes(20))]))
    write("rtp_packets", "audio-and-extension", framed([rtp(8, 1, 160, bytes(160), True, True), b"", rtp(100, 2, 0, bytes(12))]))


def download_record_seeds():
    header31 = b"Download Record Version 3.1".ljust(32, b"\0")
    header30 = b"Download Record Version 3.0".ljust(32, b"\0")
    record31 = bytearray(4392)
    struct.pack_into("<III", record31, 0, 1, 1, 2)  # a group record, part 1 of 2
    record31[40:50] = b"VXT0000001"
    write("download_records", "one-3.1-record", header31 + bytes(record31))
    write("download_records", "two-3.0-records", header30 + bytes(4360) * 2)
    write("download_records", "header-only", header31)
    write("download_records", "not-a-list", b"Download Record Version 9.9".ljust(40, b"?"))


def side_index_seeds():
    def entry(kind, key, index, offset, size, timestamp):
        return struct.pack("<IB3xiIQII", kind, key, index, 0, offset, size, timestamp)
    write("side_index", "video-and-audio", entry(1, 1, 0, 0, 1200, 0) + entry(0, 0, 0, 1200, 160, 20) +
          entry(1, 0, 1, 1360, 300, 40))
    write("side_index", "short-last-entry", entry(1, 1, 0, 0, 10, 0) + b"\1\2\3")


# --- the installer's archives ------------------------------------------------

def zip_seeds():
    import io
    import zipfile

    def entry(archive, name, data):
        info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))  # fixed, so the seeds stay the same
        info.compress_type = archive.compression
        archive.writestr(info, data)
    plain = io.BytesIO()
    with zipfile.ZipFile(plain, "w", zipfile.ZIP_DEFLATED) as archive:
        entry(archive, "targetdir/", b"")
        entry(archive, "targetdir/vexor", b"program" * 20)
        entry(archive, "targetdir/ResCfg/a.xml", b"<Window/>")
    write("zip_extract", "folder-and-files", plain.getvalue())
    escaping = io.BytesIO()
    with zipfile.ZipFile(escaping, "w", zipfile.ZIP_STORED) as archive:
        entry(archive, "../outside.txt", b"escaped")
        entry(archive, "/tmp/absolute.txt", b"escaped")
        entry(archive, "kept.txt", b"kept")
    write("zip_extract", "names-leaving-the-folder", escaping.getvalue())
    zeros = io.BytesIO()
    with zipfile.ZipFile(zeros, "w", zipfile.ZIP_DEFLATED) as archive:
        entry(archive, "zeros.bin", bytes(64 * 1024))
    write("zip_extract", "highly-compressed", zeros.getvalue())


# --- the update installer's staging -------------------------------------------

def update_stage_seeds():
    import io
    import zipfile

    def stage_input(manifest, files):
        data = manifest.encode()
        for name, content in files:
            data += b"\n@@" + name.encode() + b"\n" + content
        return data
    package = io.BytesIO()
    with zipfile.ZipFile(package, "w", zipfile.ZIP_DEFLATED) as archive:
        info = zipfile.ZipInfo("targetdir/ResCfg/a.xml", date_time=(2024, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        archive.writestr(info, b"<Window/>")
    listed = ("[Summary]\nCount=3\n[File1]\nFileName=vexor\nMD5=?\n[File2]\nFileName=res/pack.zip\nMD5=?\n"
              "[File3]\nFileName=missing.dll\nMD5=?\n")
    write("update_stage", "program-and-package",
          stage_input(listed, [("vexor", b"program" * 20), ("res/pack.zip", package.getvalue())]))
    write("update_stage", "digest-mismatch",
          stage_input("[Summary]\nCount=1\n[File1]\nFileName=vexor\nMD5=00000000000000000000000000000000\n",
                      [("vexor", b"program")]))
    write("update_stage", "name-leaving-the-folder",
          stage_input("[Summary]\nCount=2\n[File1]\nFileName=../outside\nMD5=?\n[File2]\nFileName=a\\..\\..\\b\n",
                      [("kept", b"kept")]))
    write("update_stage", "count-claiming-every-int",
          stage_input("[Summary]\nCount=2147483647\n[File7]\nFileName=seven\nMD5=?\n", [("seven", b"7")]))


# --- apigate: a trade's receipt ------------------------------------------------

def receipt_seeds():
    head = ('"store_id":"301","store_name":"North One","device_sn":"VXT0000001","trade_no":"T-1001",'
            '"trade_time":"2024-01-01 10:00:00","cashier_name":"Ann","total_payment":"12.50",'
            '"vip_code":"V1","pay_type":"cash"')
    receipt = ('{"code":0,"msg":"ok","data":{' + head + ',"total_count":"3",'
               '"commodities":[{"title":"Tea","count":"2","standard_price":"3.00","sold_price":"2.50"},null,'
               '{"title":"Cake","count":1,"sold_price":7.5}],'
               '"settlements":[{"title":"Cash","account":"12.50"}],"promotions":[{"title":"Two for one"}]}}')
    listed = ('{"code":0,"msg":"ok","data":{"current_cursor":"c1","next_cursor":"c2","items":[{"trade_id":"9",' + head +
              ',"commodities":[{"commodity_title":"Tea","count":"2"}],'
              '"settlements":[{"settlement_title":"Card","settlement_account":"12.5"}]}]}}')
    write("receipt_detail", "receipt", b"\x00" + receipt.encode())
    write("receipt_detail", "trade-list", b"\x01" + listed.encode())
    write("receipt_detail", "refused", b"\x00" + b'{"code":500,"msg":"busy"}')
    write("receipt_detail", "wrong-types", b"\x00" + b'{"code":0,"data":{"commodities":{"a":1},"store_id":[1],'
          b'"settlements":"x","trade_no":{"n":1}}}')


# --- apigate: the newer request families' answers ---------------------------

def family_answer_seeds():
    seeds = [
        ("relay-code", 0, '{"code":0,"message":"ok","data":{"channel":1}}'),
        ("relay-error", 1, '{"error":12,"reason":"device offline"}'),
        ("relay-error-or-code", 2, '{"error":null,"code":3}'),
        ("service-data-numbers", 3, '{"code":0,"msg":"ok","data":{"a":9e73,"b":-1,"c":2.5,"d":"17","e":[1],'
                                    '"f":{"g":true},"h":18446744073709551615}}'),
        ("device-setting", 4, '{"code":0,"msg":"saved"}'),
        ("face-list", 5, '{"code":0,"msg":"","data":{"list":[{"user_id":5,"similarity":0.93}]}}'),
        ("car-park", 6, '{"code":0,"data":[{"park_id":1,"name":"P1"}]}'),
        ("strict-envelope", 7, '{"code":"0","msg":"ok","data":null}'),
    ]
    for name, reader, text in seeds:
        write("family_answers", name, bytes([reader]) + text.encode())


# --- RTMP: the server's answers while the client connects and plays ---------

def amf_string(text):
    return b"\x02" + struct.pack(">H", len(text)) + text.encode()


def amf_number(value):
    return b"\x00" + struct.pack(">d", value)


def amf_object(members):
    out = b"\x03"
    for name, value in members:
        out += struct.pack(">H", len(name)) + name.encode() + amf_string(value)
    return out + b"\x00\x00\x09"


def rtmp_message(chunk_stream, kind, stream_id, payload):
    """One message in chunks of 4096 bytes (after a chunk-size message of 4096)."""
    head = bytes([chunk_stream]) + bytes(3) + struct.pack(">I", len(payload))[1:] + bytes([kind])
    head += struct.pack("<I", stream_id)
    return head + payload


def rtmp_reply_seeds():
    chunk_size = bytes([2]) + bytes(3) + b"\x00\x00\x04" + b"\x01" + bytes(4) + struct.pack(">I", 4096)
    connected = rtmp_message(3, 20, 0, amf_string("_result") + amf_number(1) + amf_object([("fmsVer", "FMS/3,0,1,123")]) +
                             amf_object([("level", "status"), ("code", "NetConnection.Connect.Success")]))
    created = rtmp_message(3, 20, 0, amf_string("_result") + amf_number(2) + b"\x05" + amf_number(1))
    playing = rtmp_message(5, 20, 1, amf_string("onStatus") + amf_number(0) + b"\x05" +
                           amf_object([("level", "status"), ("code", "NetStream.Play.Start")]))
    write("rtmp_replies", "connect-create-play", b"\x03" + chunk_size + connected + created + playing)
    refused = rtmp_message(3, 20, 0, amf_string("_error") + amf_number(1) + b"\x05" +
                           amf_object([("level", "error"), ("code", "NetConnection.Connect.Rejected")]))
    write("rtmp_replies", "connect-rejected", b"\x03" + chunk_size + refused)
    window = bytes([2]) + bytes(3) + b"\x00\x00\x04" + b"\x05" + bytes(4) + struct.pack(">I", 2500000)
    write("rtmp_replies", "window-then-connect", b"\x03" + window + chunk_size + connected)


# --- the event host's copy-data messages --------------------------------------

def copy_data_seeds():
    def copy(kind, text, stated=None):
        units = (text + "\0").encode("utf-16-le")
        return bytes([kind, len(units) if stated is None else stated]) + units
    write("copy_data", "account-token-page",
          copy(3, "alice@shop") + copy(4, "tok en&1") + bytes([0xF5, 1]) + bytes([0xFB, 0]))
    write("copy_data", "address-without-scheme", copy(2, "www.example.com/b") + bytes([0xF5, 2]))
    write("copy_data", "stated-longer-than-sent", copy(2, "http://abcdef", 200))
    write("copy_data", "odd-length-no-terminator", bytes([2, 7]) + "http".encode("utf-16-le")[:7])


def main():
    stream_seeds()
    picture_seeds()
    camera_seeds()
    media_buffer_seeds()
    bitstream_seeds()
    download_store_seeds()
    device_settings_seeds()
    rtmp_seeds()
    push_message_seeds()
    rtp_seeds()
    download_record_seeds()
    side_index_seeds()
    zip_seeds()
    family_answer_seeds()
    rtmp_reply_seeds()
    copy_data_seeds()
    update_stage_seeds()
    receipt_seeds()
    record_query_seeds()
    family_handler_seeds()
    return 0


if __name__ == "__main__":
    sys.exit(main())
