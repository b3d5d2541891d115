/*
 * Changes the overlay's drawing state on behalf of the cell and the dialog. SetMode chooses what
 * is drawn and repaints; SetPoints edits the point list and the `drawing` flag but does not
 * repaint.
 */
#include "video/cells/area_draw_state.h"

#include <vexor/win32/windows.h>

#include "video/cells/cell_wnd.h"

AreaDrawState* AreaDrawState::GetInstance() {
  static AreaDrawState* state = new AreaDrawState();
  return state;
}

void DrawArea::SetMode(int mode, CCellWnd* cell) {
  if (!cell) return;
  if (mode == kAreaModeClear) {
    cell->rect = {};
    cell->pointCount = 0;
    cell->line1 = {};
    cell->line2 = {};
    mode = kAreaModeNone;
  } else if (mode != cell->mode && mode != kAreaModeNone && cell->mode != kAreaModeNone) {
    cell->rect = {};
    cell->pointCount = 0;
  }
  cell->mode = mode;
  cell->Repaint();
}

void DrawArea::SetPoints(CCellWnd* cell, int count, const AreaPoint* points) {
  if (!cell || !points || count > cell->maxPoints || cell->pointCount > cell->maxPoints) return;
  if (count == 0) {
    // Even with a count of 0 one point is read, so `points` must hold at least one. It closes an
    // entry already begun; with an empty list nothing happens.
    if (cell->pointCount > 0) {
      cell->AppendPoint(points[0]);
      cell->drawing = false;
    }
  } else if (count == 1) {
    cell->rubberPoint = {};
    cell->AppendPoint(points[0]);
    // The entry ends by itself once the list holds maxPoints points.
    cell->drawing = cell->pointCount < cell->maxPoints;
  } else {
    cell->pointCount = 0;
    for (int i = 0; i < count; ++i) cell->AppendPoint(points[i]);
    cell->drawing = false;
  }
}
