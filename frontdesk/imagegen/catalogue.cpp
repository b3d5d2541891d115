#include "catalogue.h"

#include "glyphs.h"
#include "icon_painter.h"

namespace imagegen {

namespace {

using namespace palette;
using GlyphPaint = std::function<void(Glyph&)>;

// A picture of one glyph over the whole picture.
Picture IconPicture(std::string path, int w, int h, GlyphPaint paint) {
  return Picture{std::move(path), w, h, [paint](cairo_t* cr, int width, int height) {
                   Glyph g(cr, Cell{0, 0, double(width), double(height)});
                   paint(g);
                 }};
}

// A glyph in a square of `side` pixels in the middle of the picture: the
// sign an icon-only button shows, at the button's own size (the toolkit
// draws its hover, pressed and disabled looks around and over it).
Picture CentredIconPicture(std::string path, int w, int h, int side, GlyphPaint paint) {
  return Picture{std::move(path), w, h, [side, paint](cairo_t* cr, int width, int height) {
                   Glyph g(cr, Cell{(width - side) / 2.0, (height - side) / 2.0, double(side), double(side)});
                   paint(g);
                 }};
}

// A glyph on a filled disc.
Picture DiscPicture(std::string path, int size, uint32_t disc, GlyphPaint paint, double alpha = 1.0) {
  return IconPicture(std::move(path), size, size, [disc, paint, alpha](Glyph& g) {
    g.Circle(0.5, 0.5, 0.48, Rgb(disc, alpha));
    paint(g);
  });
}

// A strip of cells, the cell's index handed to the painter.
Picture StripPicture(std::string path, int cellW, int cellH, int cells,
                     std::function<void(cairo_t*, const Cell&, int)> paint) {
  return Picture{std::move(path), cellW * cells, cellH, [cellW, cellH, cells, paint](cairo_t* cr, int, int) {
                   for (int i = 0; i < cells; ++i) paint(cr, Cell{double(i * cellW), 0, double(cellW), double(cellH)}, i);
                 }};
}

// The six cells of a check or radio mark: off, on, hot off, hot on,
// disabled off, disabled on.
Picture MarkStrip(std::string path, int size, bool round) {
  return StripPicture(std::move(path), size, size, 6, [round](cairo_t* cr, const Cell& cell, int i) {
    const bool on = i % 2 == 1;
    const CellState state = i < 2 ? CellState::Normal : (i < 4 ? CellState::Hot : CellState::Disabled);
    const uint32_t edge = state == CellState::Disabled ? kLine : (state == CellState::Hot || on ? kAccent : kGrey);
    Glyph g(cr, cell);
    const Colour face = Rgb(state == CellState::Disabled ? kPale : kWhite);
    if (round) {
      g.Circle(0.5, 0.5, 0.44, face);
      g.Ring(0.5, 0.5, 0.42, 0.09, Rgb(edge));
      if (on) g.Circle(0.5, 0.5, 0.2, Rgb(state == CellState::Disabled ? kGrey : kAccent));
      return;
    }
    if (on) {
      g.RoundRect(0.04, 0.04, 0.92, 0.92, 0.14, Rgb(state == CellState::Disabled ? kGrey : kAccent));
      TickGlyph(g, Rgb(kWhite));
    } else {
      g.RoundRect(0.04, 0.04, 0.92, 0.92, 0.14, face);
      g.RoundFrame(0.08, 0.08, 0.84, 0.84, 0.12, 0.09, Rgb(edge));
    }
  });
}

// A switch: a pill with its knob at the right (on) or left (off).
void PaintSwitch(cairo_t* cr, const Cell& cell, bool on, uint32_t onColour) {
  FillCellBox(cr, cell, cell.h / 2, Rgb(on ? onColour : 0xC8CED8));
  const double r = cell.h / 2 - 2;
  cairo_new_path(cr);
  cairo_arc(cr, on ? cell.x + cell.w - cell.h / 2 : cell.x + cell.h / 2, cell.y + cell.h / 2, r, 0, 6.2832);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
}

Picture SwitchPicture(std::string path, int w, int h, bool on, uint32_t colour = kAccent) {
  return Picture{std::move(path), w, h, [on, colour](cairo_t* cr, int width, int height) {
                   PaintSwitch(cr, Cell{0, 0, double(width), double(height)}, on, colour);
                 }};
}

// A switch's two states side by side, on at the left and off at the right:
// layouts cut the state each option shows with a source, as the meaning of
// "selected" differs from switch to switch.
Picture SwitchPair(std::string path, int w, int h) {
  return Picture{std::move(path), 2 * w, h, [w, h](cairo_t* cr, int, int) {
                   PaintSwitch(cr, Cell{0, 0, double(w), double(h)}, true, kAccent);
                   PaintSwitch(cr, Cell{double(w), 0, double(w), double(h)}, false, kAccent);
                 }};
}

// A plain rounded box (backgrounds of buttons and highlighted choices).
Picture BoxPicture(std::string path, int w, int h, uint32_t fill, double radius, double alpha = 1.0) {
  return Picture{std::move(path), w, h, [fill, radius, alpha](cairo_t* cr, int width, int height) {
                   FillCellBox(cr, Cell{0, 0, double(width), double(height)}, radius, Rgb(fill, alpha));
                 }};
}

// An empty-state picture: a pale frame with a glyph in its middle.
Picture PlaceholderPicture(std::string path, int w, int h, GlyphPaint paint) {
  return Picture{std::move(path), w, h, [paint](cairo_t* cr, int width, int height) {
                   const Cell all{0, 0, double(width), double(height)};
                   FillCellBox(cr, all, 4, Rgb(0xF3F5F8));
                   const double side = height * 0.6;
                   Glyph g(cr, Cell{(width - side) / 2, (height - side) / 2, side, side});
                   paint(g);
                 }};
}

// The screen-layout chooser: a grid glyph for 1, 4, 9, 16 and 25 cells and
// a custom grid, each closed and open (open: the accent colour and a
// small arrow under it).
Picture ScreenChangeStrip() {
  return StripPicture("BTN_SCREEN_CHANGE.png", 65, 65, 12, [](cairo_t* cr, const Cell& cell, int i) {
    const int mode = i / 2;
    const bool open = i % 2 == 1;
    const Colour c = Rgb(open ? kAccent : kText);
    Glyph g(cr, Cell{cell.x + 12, cell.y + 8, cell.w - 24, cell.h - 24});
    if (mode < 5) {
      GridGlyph(g, mode + 1, mode + 1, c);
    } else {
      GridGlyph(g, 2, 3, c);
    }
    Glyph arrow(cr, Cell{cell.x + 26, cell.y + 50, 13, 13});
    TriangleGlyph(arrow, open ? Direction::Up : Direction::Down, c);
  });
}

// A four-state strip for a button: normal, hot, pushed, selected.
Picture ButtonStates(std::string path, int size, GlyphPaint paint) {
  return StripPicture(std::move(path), size, size, 4, [paint](cairo_t* cr, const Cell& cell, int i) {
    if (i == 1) FillCellBox(cr, cell, 4, Rgb(kPale));
    if (i == 2) FillCellBox(cr, cell, 4, Rgb(kLine));
    if (i == 3) FillCellBox(cr, cell, 4, Rgb(kAccent, 0.18));
    Glyph g(cr, cell);
    paint(g);
  });
}

// A switch of the video bars shown as its word or sign (digital zoom,
// sound): on, a pale accent face with an accent bar under it; off, only a
// thin grey line, so the bar reads as on only while the switch is on.
void PaintBarSwitch(cairo_t* cr, int width, int height, bool on) {
  if (on) {
    FillCellBox(cr, Cell{0, 6, double(width), double(height) - 12}, 4, Rgb(kAccent, 0.14));
    FillCellBox(cr, Cell{0, double(height) - 3, double(width), 3}, 1.5, Rgb(kAccent));
  } else {
    FillCellBox(cr, Cell{0, double(height) - 1, double(width), 1}, 0, Rgb(kLine));
  }
}

Picture BarSwitchPicture(std::string path, bool on) {
  return Picture{std::move(path), 90, 47, [on](cairo_t* cr, int width, int height) {
                   PaintBarSwitch(cr, width, height, on);
                 }};
}

void AddControls(std::vector<Picture>& all) {
  all.push_back(BarSwitchPicture("BTN_BAR_SWITCH_ON.png", true));
  all.push_back(BarSwitchPicture("BTN_BAR_SWITCH_OFF.png", false));
  all.push_back(MarkStrip("CHECK_BOX.png", 12, false));
  all.push_back(MarkStrip("CONFIG_CHECKBOX.png", 12, false));
  all.push_back(MarkStrip("CHECKBOX_16.png", 16, false));
  all.push_back(MarkStrip("RADIO_BUTTON_BOX.png", 16, true));
  all.push_back(SwitchPicture("BTN_STATE_ON.png", 46, 24, true));
  all.push_back(SwitchPicture("BTN_STATE_OFF.png", 46, 24, false));
  all.push_back(SwitchPair("BTN_IMAGE_FLIP.png", 30, 16));
  // The selected tab's accent line along its bottom (layouts stretch it
  // with corner='0,0,0,3', so the line keeps its 3 pixels).
  all.push_back(Picture{"TAB_SELECTED.png", 8, 8, [](cairo_t* cr, int width, int height) {
                          FillCellBox(cr, Cell{0, double(height) - 3, double(width), 3}, 0, Rgb(kAccent));
                        }});
  all.push_back(SwitchPicture("enable_30x16_gray.png", 30, 16, true, kGrey));
  all.push_back(SwitchPicture("disable_30x16_gray.png", 30, 16, false));
  all.push_back(BoxPicture("STREAM_SLIDER_BK.png", 310, 3, kAccent, 1.5));
  all.push_back(BoxPicture("DISABLE_SLIDER_BK.png", 310, 3, kLine, 1.5));
  // The scroll bar's pieces, top to bottom: up, down and thumb, each
  // normal then hot.
  all.push_back(Picture{"DEFAULT_SCROLL_BAR.png", 16, 96, [](cairo_t* cr, int, int) {
                          for (int i = 0; i < 6; ++i) {
                            const Cell cell{0, double(i * 16), 16, 16};
                            const bool hot = i % 2 == 1;
                            if (i < 4) {
                              Glyph g(cr, cell);
                              ChevronGlyph(g, i < 2 ? Direction::Up : Direction::Down, Rgb(hot ? kText : kGrey));
                            } else {
                              FillCellBox(cr, Cell{4, cell.y, 8, 16}, 4, Rgb(hot ? kGrey : kLine));
                            }
                          }
                        }});
  all.push_back(BoxPicture("Human_Alarm/BTN_SELECTDATE.png", 100, 28, kAccent, 4));
  all.push_back(BoxPicture("CASH_ENABLE.png", 80, 30, kAccent, 4));
  all.push_back(BoxPicture("CASH_DISABLE.png", 80, 30, kGrey, 4));
  all.push_back(BoxPicture("EVENT_SELECT_BK.png", 60, 40, kAccent, 4, 0.25));
  all.push_back(Picture{"BTN_UNDERLINE_BK.png", 40, 40, [](cairo_t* cr, int, int) {
                          FillCellBox(cr, Cell{0, 37, 40, 3}, 1, Rgb(kAccent));
                        }});
  all.push_back(BoxPicture("RGN_BK.png", 60, 30, kAccent, 15));
  all.push_back(BoxPicture("RGN_GREY_BK.png", 60, 30, kLine, 15));
  // The face of a greyed button, stretched whole over it: square, since
  // rounded corners would bend with the stretch and let the button's own
  // colour show beneath them.
  all.push_back(BoxPicture("RGN_GRAY_BK.png", 60, 30, kLine, 0));
  all.push_back(BoxPicture("ASTERISK_SMALL.png", 4, 2, kLine, 0));
  all.push_back(BoxPicture("Msg_mgr/BtnMsgNumSmall.png", 14, 14, kRed, 7));
  all.push_back(BoxPicture("Msg_mgr/BtnMsgNumBig.png", 25, 14, kRed, 7));
  all.push_back(BoxPicture("SHADOW_COM_BK.png", 16, 16, 0x000000, 4, 0.2));
}

void AddToolbar(std::vector<Picture>& all) {
  const Colour text = Rgb(kText), accent = Rgb(kAccent), white = Rgb(kWhite);
  all.push_back(DiscPicture("BTN_ADD.png", 32, kAccent, [white](Glyph& g) { PlusGlyph(g, white); }));
  all.push_back(IconPicture("BTN_ADD_GROUP.png", 14, 14, [accent](Glyph& g) { PlusGlyph(g, accent); }));
  all.push_back(IconPicture("BTN_DELETE.png", 26, 26, [text](Glyph& g) { TrashGlyph(g, text); }));
  all.push_back(IconPicture("BTN_MODIFY.png", 26, 26, [text](Glyph& g) { PencilGlyph(g, text); }));
  all.push_back(IconPicture("BTN_LIST_CLEAR.png", 30, 30, [text](Glyph& g) { TrashGlyph(g, text); }));
  all.push_back(IconPicture("BTN_SEARCH.png", 30, 30, [text](Glyph& g) { SearchGlyph(g, text); }));
  all.push_back(IconPicture("BTN_MAIN_CLOSE.png", 24, 24, [text](Glyph& g) { CrossGlyph(g, text); }));
  all.push_back(IconPicture("BTN_SMALL_MARK.png", 24, 24, [accent](Glyph& g) { PencilGlyph(g, accent); }));
  all.push_back(DiscPicture("BTN_EVENT_PRE.png", 35, 0x000000, [white](Glyph& g) { ChevronGlyph(g, Direction::Left, white); }, 0.45));
  all.push_back(DiscPicture("BTN_EVENT_NEXT.png", 35, 0x000000, [white](Glyph& g) { ChevronGlyph(g, Direction::Right, white); }, 0.45));
  all.push_back(IconPicture("Directui/except_left_arrow.png", 24, 24, [text](Glyph& g) { ChevronGlyph(g, Direction::Left, text); }));
  all.push_back(IconPicture("Directui/except_right_arrow.png", 24, 24, [text](Glyph& g) { ChevronGlyph(g, Direction::Right, text); }));
  all.push_back(Picture{"BTN_HIDE_RIGHT.png", 17, 57, [text](cairo_t* cr, int w, int h) {
                          FillCellBox(cr, Cell{0, 0, double(w), double(h)}, 4, Rgb(kPale));
                          Glyph g(cr, Cell{0, 0, double(w), double(h)});
                          ChevronGlyph(g, Direction::Right, text);
                        }});
  all.push_back(ScreenChangeStrip());
  all.push_back(ButtonStates("BTN_CUSTOM_SCREEN.png", 30, [text](Glyph& g) { GridGlyph(g, 2, 3, text); }));
  all.push_back(StripPicture("BTN_RECORD_VIDEO.png", 22, 14, 2, [](cairo_t* cr, const Cell& cell, int i) {
    Glyph g(cr, cell);
    g.Ring(0.5, 0.5, 0.38, 0.1, Rgb(i ? kRed : kText));
    g.Circle(0.5, 0.5, 0.2, Rgb(i ? kRed : kText));
  }));
  // Next and pause/resume of a tour: usable, then greyed, for each.
  all.push_back(StripPicture("BTN_NEXT_POLL.png", 23, 23, 2, [](cairo_t* cr, const Cell& cell, int i) {
    Glyph g(cr, cell);
    const Colour c = Rgb(i ? kLine : kText);
    PlayGlyph(g, c);
    g.Line(0.78, 0.26, 0.78, 0.74, 0.1, c);
  }));
  all.push_back(StripPicture("BTN_PAUSE_POLL.png", 23, 23, 4, [](cairo_t* cr, const Cell& cell, int i) {
    Glyph g(cr, cell);
    const Colour c = Rgb(i % 2 ? kLine : kText);
    if (i < 2) {
      PauseGlyph(g, c);
    } else {
      PlayGlyph(g, c);
    }
  }));
  all.push_back(IconPicture("START_CHECK_BK.png", 24, 24, [text](Glyph& g) { ClipboardGlyph(g, text); }));
  all.push_back(IconPicture("SHOW_CHECK_BK.png", 24, 24, [accent](Glyph& g) { ClipboardGlyph(g, accent); }));
  all.push_back(StripPicture("OnlineCheck/search.png", 28, 28, 2, [](cairo_t* cr, const Cell& cell, int i) {
    Glyph g(cr, cell);
    SearchGlyph(g, Rgb(i ? kAccent : kText));
  }));
  all.push_back(IconPicture("BtnViewTask.png", 14, 14, [text](Glyph& g) { EyeGlyph(g, true, text); }));
  all.push_back(IconPicture("BtnHideTask.png", 14, 14, [text](Glyph& g) { EyeGlyph(g, false, text); }));
  all.push_back(IconPicture("POLL_HINT.png", 16, 16, [text](Glyph& g) { InfoGlyph(g, Rgb(kGrey)); }));
  all.push_back(IconPicture("icon_storeReport.png", 16, 16, [accent](Glyph& g) { ReportGlyph(g, accent); }));
  all.push_back(IconPicture("TEL.png", 14, 14, [accent](Glyph& g) { PhoneGlyph(g, accent); }));
  all.push_back(IconPicture("NEW_MSG_ICON.png", 16, 16, [](Glyph& g) { BellGlyph(g, Rgb(kRed)); }));
  all.push_back(IconPicture("bluetooth.png", 16, 16, [](Glyph& g) { BluetoothGlyph(g, Rgb(kBlue)); }));
}

// The signs of icon-only buttons, each at its button's size: white ones on
// the dark title bars and the video cells' bar, grey ones on light rows.
void AddIconButtons(std::vector<Picture>& all) {
  const Colour white = Rgb(kWhite), slate = Rgb(0x556070);
  all.push_back(CentredIconPicture("BTN_TITLE_MSG.png", 36, 75, 28, [white](Glyph& g) { EnvelopeGlyph(g, white); }));
  all.push_back(CentredIconPicture("BTN_TITLE_RESTORE.png", 36, 75, 26, [white](Glyph& g) { RestoreGlyph(g, white); }));
  all.push_back(CentredIconPicture("BTN_DLG_RESTORE.png", 30, 35, 24, [white](Glyph& g) { RestoreGlyph(g, white); }));
  all.push_back(CentredIconPicture("BTN_VIDEO_RELOAD.png", 26, 26, 20, [white](Glyph& g) { ReloadGlyph(g, white); }));
  all.push_back(CentredIconPicture("HotArea/BTN_MARK_MODIFY.png", 24, 24, 20, [white](Glyph& g) { PencilGlyph(g, white); }));
  all.push_back(CentredIconPicture("BTN_DROP_DOWN.png", 28, 28, 12, [slate](Glyph& g) {
    TriangleGlyph(g, Direction::Down, slate);
  }));
  // The playback bar's digital zoom switch: the bar switch with a
  // magnifier, on and off.
  for (const bool on : {true, false}) {
    all.push_back(Picture{on ? "BTN_ZOOM_SWITCH_ON.png" : "BTN_ZOOM_SWITCH_OFF.png", 30, 32,
                          [on](cairo_t* cr, int width, int height) {
                            PaintBarSwitch(cr, width, height, on);
                            Glyph g(cr, Cell{(width - 20) / 2.0, (height - 20) / 2.0, 20, 20});
                            SearchGlyph(g, Rgb(on ? kAccent : kText));
                          }});
  }
}

void AddPlayback(std::vector<Picture>& all) {
  const Colour text = Rgb(kText), white = Rgb(kWhite);
  all.push_back(DiscPicture("Cash_Overlay/cash_pause.png", 32, kAccent, [white](Glyph& g) { PauseGlyph(g, white); }));
  all.push_back(DiscPicture("Cash_Overlay/cash_play.png", 32, kAccent, [white](Glyph& g) { PlayGlyph(g, white); }));
  all.push_back(DiscPicture("Cash_Protect/except_play.png", 50, 0x000000, [white](Glyph& g) { PlayGlyph(g, white); }, 0.5));
  all.push_back(DiscPicture("Cash_Protect/except_ai.png", 30, kBlue, [white](Glyph& g) { ChipGlyph(g, white); }));
  all.push_back(DiscPicture("Cash_Protect/except_normal.png", 24, kGreen, [white](Glyph& g) { TickGlyph(g, white); }));
  all.push_back(IconPicture("Cash_Protect/sort_big_little.png", 20, 28, [text](Glyph& g) { SortGlyph(g, true, text); }));
  all.push_back(IconPicture("Cash_Protect/sort_little_big.png", 20, 28, [text](Glyph& g) { SortGlyph(g, false, text); }));
  all.push_back(DiscPicture("Human_Alarm/BTN_HUMAN_SPEAK.png", 90, kAccent, [white](Glyph& g) { MicGlyph(g, true, white); }));
  all.push_back(DiscPicture("Human_Alarm/BTN_HUAMN_UNSPEAK.png", 90, kGrey, [white](Glyph& g) { MicGlyph(g, false, white); }));
  all.push_back(DiscPicture("VideoShowOkPic.png", 48, kGreen, [white](Glyph& g) { PlayGlyph(g, white); }));
  all.push_back(DiscPicture("VideoShowErrPic.png", 48, kGrey, [white](Glyph& g) { CrossGlyph(g, white); }));
  all.push_back(DiscPicture("RECORD_SUS.png", 64, kGreen, [white](Glyph& g) { TickGlyph(g, white); }));
  all.push_back(DiscPicture("tymbr_noplay.png", 30, kGrey, [white](Glyph& g) { WaveGlyph(g, white); }));
  all.push_back(DiscPicture("tymbr_playing.png", 30, kAccent, [white](Glyph& g) { WaveGlyph(g, white); }));
  all.push_back(DiscPicture("tymbrAudioStart.png", 24, kAccent, [white](Glyph& g) { PlayGlyph(g, white); }));
  all.push_back(DiscPicture("tymbrAudioPause.png", 24, kAccent, [white](Glyph& g) { PauseGlyph(g, white); }));
  all.push_back(StripPicture("Facelist/Btn_BlackPic_Change.png", 24, 24, 2, [](cairo_t* cr, const Cell& cell, int i) {
    Glyph g(cr, cell);
    if (i == 0) {
      CameraGlyph(g, Rgb(kText));
    } else {
      PictureGlyph(g, Rgb(kAccent));
    }
  }));
  // The animations' frame strips: a spinner of eight frames.
  for (const auto& [path, size] : {std::pair<const char*, int>{"PALY_ANIM.png", 52}, {"pollload.png", 16}}) {
    all.push_back(StripPicture(path, size, size, 8, [](cairo_t* cr, const Cell& cell, int i) {
      Glyph g(cr, cell);
      SpinnerGlyph(g, i, Rgb(kAccent));
    }));
  }
  // The download states: finished, paused, running, failed, and the
  // watermark being composed (a picture laid over the video; the name is
  // the layouts' of old).
  all.push_back(DiscPicture("Download/DOWN_FIN_BK.png", 24, kGreen, [white](Glyph& g) { TickGlyph(g, white); }));
  all.push_back(DiscPicture("Download/DOWN_PAUSE_BK.png", 24, kGrey, [white](Glyph& g) { PauseGlyph(g, white); }));
  all.push_back(DiscPicture("Download/DOWNING_BK.png", 24, kBlue, [white](Glyph& g) { DownloadGlyph(g, white); }));
  all.push_back(DiscPicture("Download/DOWN_FAIL_BK.png", 24, kRed, [white](Glyph& g) { CrossGlyph(g, white); }));
  all.push_back(DiscPicture("Download/COMPOSE_FAIL_BK.png", 24, kAccent, [white](Glyph& g) { PictureGlyph(g, white); }));
}

void AddTrees(std::vector<Picture>& all) {
  const Colour text = Rgb(kText);
  // Expanders of the tree rows: open points down, closed to the right.
  for (const char* open : {"GROUP_OPEN_ICON.png", "GROUP_REF_OPEN_ICON2.png"})
    all.push_back(IconPicture(open, 8, 8, [text](Glyph& g) { TriangleGlyph(g, Direction::Down, text); }));
  for (const char* closed : {"GROUP_CLOSE_ICON.png", "GROUP_REF_CLOSE_ICON2.png"})
    all.push_back(IconPicture(closed, 8, 8, [text](Glyph& g) { TriangleGlyph(g, Direction::Right, text); }));
  all.push_back(IconPicture("TEMP_OPEN_GROUPICON.png", 16, 16, [](Glyph& g) { FolderGlyph(g, true, Rgb(kAccent)); }));
  all.push_back(IconPicture("TEMP_CLOSE_GROUPICON.png", 16, 16, [](Glyph& g) { FolderGlyph(g, false, Rgb(kAccent)); }));
  // The event type picker names its expanders by what a click does: the
  // "open" one stands on a folded row and points right like the trees'.
  all.push_back(IconPicture("TEMP_OPEN_ICON.png", 16, 16, [text](Glyph& g) { TriangleGlyph(g, Direction::Right, text); }));
  all.push_back(IconPicture("TEMP_CLOSE_ICON.png", 16, 16, [text](Glyph& g) { TriangleGlyph(g, Direction::Down, text); }));
  all.push_back(IconPicture("GROUP_CASH.png", 16, 16, [](Glyph& g) { FolderGlyph(g, false, Rgb(kAccent)); }));
  // A camera's state: on line green, off line grey; shared ones hollow.
  const auto status = [](const char* path, uint32_t colour, bool shared) {
    return IconPicture(path, 15, 15, [colour, shared](Glyph& g) {
      if (shared) {
        g.Ring(0.5, 0.5, 0.3, 0.14, Rgb(colour));
      } else {
        g.Circle(0.5, 0.5, 0.34, Rgb(colour));
      }
    });
  };
  all.push_back(status("ON_LINE.png", kGreen, false));
  all.push_back(status("OFF_LINE.png", kGrey, false));
  all.push_back(status("ON_VIRTUAL.png", kGreen, true));
  all.push_back(status("OFF_VIRTUAL.png", kGrey, true));
}

void AddBackgrounds(std::vector<Picture>& all) {
  const Colour grey = Rgb(kLine);
  all.push_back(PlaceholderPicture("PLAN_DEFAULT_BK.png", 170, 100, [grey](Glyph& g) { PictureGlyph(g, grey); }));
  all.push_back(PlaceholderPicture("video_defualt_bk.png", 170, 100, [grey](Glyph& g) { CameraGlyph(g, grey); }));
  all.push_back(PlaceholderPicture("PIC_LOAD_FAILED.png", 170, 100, [](Glyph& g) { WarningGlyph(g, Rgb(kLine)); }));
  all.push_back(PlaceholderPicture("Cash_Protect/home_none_tip.png", 200, 120, [grey](Glyph& g) { ClipboardGlyph(g, grey); }));
  all.push_back(PlaceholderPicture("Facelist/none_black.png", 200, 120, [grey](Glyph& g) { PersonGlyph(g, grey); }));
  all.push_back(PlaceholderPicture("Facelist/none_black_set.png", 200, 120, [grey](Glyph& g) { FlagGlyph(g, grey); }));
  all.push_back(BoxPicture("human_tip.png", 60, 24, 0x000000, 4, 0.55));
  for (const auto& [w, h] : {std::pair{140, 110}, {252, 110}, {364, 110}, {476, 110}, {496, 128}}) {
    all.push_back(BoxPicture("bk_" + std::to_string(w) + "_" + std::to_string(h) + ".png", w, h, 0x333333, 6, 0.92));
  }
  all.push_back(IconPicture("MAIN_LOG_SMALL.png", 76, 32, [](Glyph& g) { LogoGlyph(g); }));
  all.push_back(IconPicture("vexor_tray.png", 32, 32, [](Glyph& g) { LogoGlyph(g); }));
}

// The programs' icons in the desktop's menu (the package installs them in
// the icon theme): the client's camera and the launcher's wall of screens.
void AddProgramIcons(std::vector<Picture>& all) {
  const Colour white = Rgb(kWhite);
  all.push_back(DiscPicture("APP_ICON_VEXOR.png", 256, kAccent, [white](Glyph& g) { CameraGlyph(g, white); }));
  all.push_back(DiscPicture("APP_ICON_SCREENLET.png", 256, kAccent, [white](Glyph& g) { GridGlyph(g, 2, 2, white); }));
}

}  // namespace

std::vector<Picture> Catalogue() {
  std::vector<Picture> all;
  AddControls(all);
  AddToolbar(all);
  AddIconButtons(all);
  AddPlayback(all);
  AddTrees(all);
  AddBackgrounds(all);
  AddProgramIcons(all);
  return all;
}

}  // namespace imagegen
