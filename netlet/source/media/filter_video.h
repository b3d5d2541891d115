#pragma once
// The watermark pass: before a record is multiplexed, its video goes
// through the watermark plug-in frame by frame (decoded, the pictures laid
// on, encoded again as H.264) into the filtered side files, which the MP4
// file is then made of. The user's watermark picture covers the whole
// video when watermarking is on; records of query kinds 4 and 5 carry an
// overlay picture of their own (a tall one, a receipt say), cut to a
// window that scrolls down every 20 frames.
#include <atomic>
#include <string>

#include "netlet/netlet.h"
#include "records/side_files.h"

struct WaterMarkParam;

namespace netlet {

class CWaterMark;

constexpr int kOverlayWindowHeight = 310;

struct PictureSize {
  int width = 0;
  int height = 0;
};

// The size of the overlay picture of a record of query kind 4 or 5, as
// FFmpeg reads the picture; 0 x 0 for other kinds, or when the picture is
// missing or unreadable.
PictureSize OverlayPictureSize(const DownloadRecord& record);

// True when the watermark picture is on (its path not empty) or the
// record's overlay picture can be read: without either the video is
// composed as it came.
bool NeedsWatermark(const DownloadRecord& record, const std::string& watermarkPath);

// A path as the filter graph quotes it: "/" separators, a backslash and an
// apostrophe before and after it.
std::string FilterQuotedPath(const std::string& path);

// The overlay window of frame `frameNumber` (1, 2, ...): every 20th frame
// it moves down by frameNumber / 20 × 30 rows, no further than the
// picture's last window.
void ScrollOverlay(WaterMarkParam* overlay, int frameNumber, int overlayHeight);

// Fills the overlay (query kinds 4 and 5, when the record's picture can be
// read: the window as wide as the picture, 310 rows or the picture's
// height when shorter; the picture's height in `overlayHeight`, 0 without
// one) and sets the plug-in up with the watermark picture (when it
// exists): 0, or 1 when there is no picture to apply.
int InitWaterFilter(CWaterMark* binding, const DownloadRecord& record, const std::string& watermarkPath,
                    WaterMarkParam* overlay, int* overlayHeight, int codec);

// The pass over `paths`' video side files into the filtered ones (written
// afresh). 1 when the video side file or its index is missing or holds
// fewer than 10 bytes, or when a frame given to the plug-in did not come
// back into the filtered files (its encoder failed, a write failed), else
// 0: the pass waits for the plug-in however slow it is, so a busy machine
// loses no frame. The record is composing (state 6); with the
// watermark picture on, its nTickBytes carries the progress in per mille,
// reported by notification 2213. Clearing `work` ends the pass before the
// next frame and any wait for the plug-in. Frames still inside the plug-in
// at the end are collected into the filtered files.
int FilterVideo(DownloadRecord* record, const SidePaths& paths, const std::string& watermarkPath,
                const std::atomic<bool>& work);

}  // namespace netlet
