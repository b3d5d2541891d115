#pragma once
// The glyphs of the client's pictures, each drawn in unit coordinates of a
// Glyph painter in one colour.
#include "icon_painter.h"

namespace imagegen {

enum class Direction { Left, Right, Up, Down };

void PlusGlyph(Glyph& g, const Colour& c);
void CrossGlyph(Glyph& g, const Colour& c);
void TickGlyph(Glyph& g, const Colour& c);
void ChevronGlyph(Glyph& g, Direction d, const Colour& c);
void TriangleGlyph(Glyph& g, Direction d, const Colour& c);
void PlayGlyph(Glyph& g, const Colour& c);
void PauseGlyph(Glyph& g, const Colour& c);
void SearchGlyph(Glyph& g, const Colour& c);
void TrashGlyph(Glyph& g, const Colour& c);
void PencilGlyph(Glyph& g, const Colour& c);
void PhoneGlyph(Glyph& g, const Colour& c);
void SpeakerGlyph(Glyph& g, bool on, const Colour& c);
void MicGlyph(Glyph& g, bool on, const Colour& c);
void InfoGlyph(Glyph& g, const Colour& c);
void WarningGlyph(Glyph& g, const Colour& c);
void GridGlyph(Glyph& g, int rows, int columns, const Colour& c);
void PictureGlyph(Glyph& g, const Colour& c);
void CameraGlyph(Glyph& g, const Colour& c);
void PersonGlyph(Glyph& g, const Colour& c);
void EyeGlyph(Glyph& g, bool open, const Colour& c);
void FlagGlyph(Glyph& g, const Colour& c);
void BellGlyph(Glyph& g, const Colour& c);
void ChipGlyph(Glyph& g, const Colour& c);
void ReportGlyph(Glyph& g, const Colour& c);
void FolderGlyph(Glyph& g, bool open, const Colour& c);
void BluetoothGlyph(Glyph& g, const Colour& c);
void DownloadGlyph(Glyph& g, const Colour& c);
void SortGlyph(Glyph& g, bool descending, const Colour& c);
void ClipboardGlyph(Glyph& g, const Colour& c);
void WaveGlyph(Glyph& g, const Colour& c);
void EnvelopeGlyph(Glyph& g, const Colour& c);
// Two overlapping windows: the restore of a maximised window.
void RestoreGlyph(Glyph& g, const Colour& c);
// A circular arrow turning back: reload, start again.
void ReloadGlyph(Glyph& g, const Colour& c);
// One frame of a ring of eight dots, the frame's dot brightest.
void SpinnerGlyph(Glyph& g, int frame, const Colour& c);
// The client's mark: a rounded square with a V.
void LogoGlyph(Glyph& g);

}  // namespace imagegen
