/*
 * Rasterises a cell of the library, and the cells it places, into a PixelRaster. When the drawer
 * is built on a DC, the destructor copies that raster to the DC. DrawCellHierarchy walks
 * placements with an explicit stack rather than recursion. EnterCell draws a cell's own shapes and
 * pushes a frame when the cell places others. NextVisit then pulls the next reference or array
 * element from that cell's spatial index. Placements that are too small, below level 2 or past the
 * work budget become outlined boxes instead of being entered. DrawOrdered repeats the walk once
 * per visible layer, after a first pass that only collects the keys in use.
 */
#include "canvas/cell_drawer.h"

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "canvas/fill_tiles.h"
#include "canvas/text_stamps.h"
#include "canvas/view/cell_images.h"
#include "canvas/view/unreadable_cells.h"
#include "db/cell_contents.h"
#include "db/db_polygon.h"
#include "db/hierarchy_walk.h"
#include "db/library.h"
#include "db/numeric.h"
#include "db/poly/ring_set.h"

namespace {

// Texts are drawn only in cells at least this many pixels wide and high.
constexpr int64_t kTextCellWidth = 201;
constexpr int64_t kTextCellHeight = 101;
// Boxes of placements get their names when wider than this many pixels.
constexpr int64_t kLabelWidth = 59;

RasterColour ToRaster(const wxColour& colour) { return RasterColour{colour.Red(), colour.Green(), colour.Blue()}; }

// The pixels the drawer paints: the view's window, or the whole DC when the view has none.
PixelRaster WindowRaster(const ViewMapping& view, const wxDC& dc, const wxColour& background) {
  // A view whose window has a zero or negative width or height falls back to the DC's full size.
  // The raster's origin is then the logical coordinate of the DC's top-left device pixel.
  if (view.windowW > 0 && view.windowH > 0) {
    return PixelRaster(view.windowX, view.windowY, view.windowW, view.windowH, ToRaster(background));
  }
  wxSize size = dc.GetSize();
  return PixelRaster(dc.DeviceToLogicalX(0), dc.DeviceToLogicalY(0), size.x, size.y, ToRaster(background));
}

// A placement counts as moving unless its offset, its orientation and its magnification are all
// neutral, so a pure shift still takes the mapping path.
bool IsIdentity(const Trans& t) {
  return t.x == 0 && t.y == 0 && t.orientation == 0 && IsUnitMagnification(t.magnification);
}

// A NaN fails both comparisons, so it never fits.
bool FitsInt32(double v) { return v >= double(INT32_MIN) && v <= double(INT32_MAX); }

// Trans::ApplyToPoint, with the common plain offset done inline.
inline void Place(const Trans& placement, Point& p) {
  // Only an unrotated placement at magnification exactly 1 takes the shortcut. The sum is formed
  // in 64 bits and wrapped back to 32 by WrapToInt32.
  if (placement.orientation == 0 && placement.magnification == 1.0f) {
    p = Point(WrapToInt32(int64_t(p.x) + placement.x), WrapToInt32(int64_t(p.y) + placement.y));
    return;
  }
  placement.ApplyToPoint(p);
}

// v + by saturated at the 32-bit range; callers keep |by| under 8e18, so the sum cannot overflow.
int32_t Shifted(int32_t v, int64_t by) { return int32_t(std::clamp<int64_t>(int64_t(v) + by, INT32_MIN, INT32_MAX)); }

// The corners of box moved to (x, y), when mapping them through the placement stays clear of
// the 32-bit wrap: then, every step of the mapping being monotonic in each axis, the mapped
// corners span the mapped vertices of any shape inside the box.
bool CornersWithoutWrap(int32_t x, int32_t y, const Box& box, const Trans& placement, bool moves, Point& low,
                        Point& high) {
  // With the corner and the offset each under 2^30 in size, their sum stays under 2^31 and cannot
  // wrap. For example, x = 10^9 with box.x2 = 10^8 gives 1.1e9, which is over the reach, so the
  // caller decodes every vertex instead.
  constexpr double kReach = 1073741824.0;  // 2^30
  double x1 = double(x) + box.x1;
  double y1 = double(y) + box.y1;
  double x2 = double(x) + box.x2;
  double y2 = double(y) + box.y2;
  double reach = std::max(std::max(std::fabs(x1), std::fabs(x2)), std::max(std::fabs(y1), std::fabs(y2)));
  // The reach is scaled by the size of the magnification, and the offset must meet the same bound
  // on its own.
  if (moves) {
    reach *= placement.IsMagnified() ? std::fabs(double(placement.magnification)) : 1.0;
    if (!(std::fabs(double(placement.x)) < kReach && std::fabs(double(placement.y)) < kReach)) return false;
  }
  // Written as a negated less-than so that a NaN reach, for example from a NaN magnification, also
  // refuses.
  if (!(reach < kReach)) return false;
  // These casts are exact: each value is integer-valued and under 2^30 in size.
  low = Point(int32_t(x1), int32_t(y1));
  high = Point(int32_t(x2), int32_t(y2));
  return true;
}

}  // namespace

// Blue at least 8 keeps every layer colour away from black, which cell images take as empty.
RasterColour CellDrawer::LayerPenColour(uint32_t word) {
  const ColourBytes bytes = BytesOfColourWord(word);
  // Red and green pass through unchanged. For example, a word whose bytes give (0, 0, 0) becomes
  // (0, 0, 8).
  return RasterColour{bytes.red, bytes.green, std::max<uint8_t>(bytes.blue, 8)};
}

// Draws into a raster of its own, sized by WindowRaster and filled with the background. The
// destructor copies it to dc. raster_ binds to *ownRaster_, so ownRaster_ must be initialised
// first. ownPath_ starts with one cleared flag per cell of the library.
CellDrawer::CellDrawer(Library& library, wxDC& dc, const ViewMapping& view, const DrawSettings& settings,
                       FillTiles& tiles, TextStamps& stamps)
    : library_(library),
      dc_(&dc),
      view_(view),
      settings_(settings),
      tiles_(tiles),
      ownRaster_(WindowRaster(view, dc, settings.background)),
      raster_(*ownRaster_),
      stamps_(stamps),
      textColour_(ToRaster(dc.GetTextForeground())),
      points_(1024),
      ownPath_(library.cells.size(), 0),
      onPath_(&ownPath_) {
  // Only this constructor sets the stamps' font, taking it from the DC.
  stamps_.UseFont(dc.GetFont());
  sizeTest_.layerFilter = settings.layerFilter;
  sizeTest_.fineView = settings.fineView;
  sizeTest_.cellSizeLimit = settings.cellSizeLimit;
  sizeTest_.pixelsPerUnit = view.PixelsPerUnit();
  // Work is counted from the raster's total at construction. The budget is therefore kWorkPerPixel
  // units for each pixel of this raster, whatever was drawn before.
  workAtStart_ = raster_.Work();
  workLimit_ = kWorkPerPixel * int64_t(raster_.Width()) * raster_.Height();
}

// Draws into the caller's raster and leaves the result there: with no DC, the destructor paints
// nothing. Texts start in the outline colour.
CellDrawer::CellDrawer(Library& library, PixelRaster& target, const ViewMapping& view, const DrawSettings& settings,
                       FillTiles& tiles, TextStamps& stamps)
    : library_(library),
      dc_(nullptr),
      view_(view),
      settings_(settings),
      tiles_(tiles),
      raster_(target),
      stamps_(stamps),
      textColour_(ToRaster(settings.outlineColour)),
      points_(1024),
      ownPath_(library.cells.size(), 0),
      onPath_(&ownPath_) {
  sizeTest_.layerFilter = settings.layerFilter;
  sizeTest_.fineView = settings.fineView;
  sizeTest_.cellSizeLimit = settings.cellSizeLimit;
  sizeTest_.pixelsPerUnit = view.PixelsPerUnit();
  workAtStart_ = raster_.Work();
  workLimit_ = kWorkPerPixel * int64_t(raster_.Width()) * raster_.Height();
}

// A nested drawer for a cell image. It shares the outer drawer's path flags, so a cell on the
// outer path is still caught as a cycle. It also shares the outer size test and ordered-pass
// state, and counts one more level of image nesting. Its budget is sized by the image's raster.
CellDrawer::CellDrawer(CellDrawer& outer, PixelRaster& image)
    : library_(outer.library_),
      dc_(nullptr),
      view_(outer.view_),
      settings_(outer.settings_),
      tiles_(outer.tiles_),
      sizeTest_(outer.sizeTest_),
      raster_(image),
      stamps_(outer.stamps_),
      textColour_(ToRaster(outer.settings_.outlineColour)),
      points_(1024),
      onPath_(outer.onPath_),
      imageNesting_(outer.imageNesting_ + 1),
      ordered_(outer.ordered_) {
  workAtStart_ = raster_.Work();
  workLimit_ = kWorkPerPixel * int64_t(raster_.Width()) * raster_.Height();
}

CellDrawer::~CellDrawer() {
  // Only a drawer built on a DC with a non-empty raster paints. The wxImage below uses the
  // raster's pixels as static data and does not free them.
  if (!dc_ || raster_.Width() == 0 || raster_.Height() == 0) return;
  wxImage image(raster_.Width(), raster_.Height(), raster_.Pixels(), true);
  // Straight to the graphics context where there is one: going through a wxBitmap converts the
  // pixels twice more. A picture scaled up (a printout) goes through the DC, which scales it
  // without smoothing, so that a line of one pixel stays a line of one colour.
  double scaleX = 1.0;
  double scaleY = 1.0;
  dc_->GetUserScale(&scaleX, &scaleY);
  wxGraphicsContext* gc = dc_->GetGraphicsContext();
  if (gc && scaleX == 1.0 && scaleY == 1.0) {
    gc->DrawBitmap(gc->CreateBitmapFromImage(image), raster_.Left(), raster_.Top(), raster_.Width(), raster_.Height());
    return;
  }
  // Depth 24 and no mask, so the raster goes out fully opaque.
  dc_->DrawBitmap(wxBitmap(image, 24), raster_.Left(), raster_.Top(), false);
}

// Draws a w by h pixel box from (x, y), with the far edges saturated by Shifted. Thin boxes become
// points or lines so that no pixel is painted twice. For example, w = 1, h = 5 draws (x, y)-(x,
// y+5) and the diagonal (x, y)-(x+1, y+5).
void CellDrawer::DrawBox(PixelRaster& raster, int32_t x, int32_t y, int32_t w, int32_t h) {
  int32_t right = Shifted(x, w);
  int32_t bottom = Shifted(y, h);
  if (w == 0) {
    if (h < 2) {
      raster.DrawPoint(x, y);
    } else {
      raster.DrawLine(x, y, x, bottom);
    }
  } else if (h == 0) {
    raster.DrawLine(x, y, right, y);
  } else if (w == 1) {
    if (h == 1) {
      raster.DrawPoint(x, y);
    } else {
      raster.DrawLine(x, y, x, bottom);
      raster.DrawLine(x, y, right, bottom);
    }
  } else if (h == 1) {
    raster.DrawLine(x, y, right, y);
    raster.DrawLine(x, y, right, bottom);
  } else {
    raster.DrawRectangle(x, y, w, h);
  }
}

// Returns the count of shapes, boxes and outlines drawn. level drops by one for each placement
// entered.
int64_t CellDrawer::DrawCellHierarchy(uint32_t cellId, const Box& window, const Trans& placement, int32_t level) {
  return WalkHierarchy(CellVisit{cellId, window, placement, level}, true);
}

// geometry applies only to the top cell. Cells entered below it go through EnterCell's default.
int64_t CellDrawer::WalkHierarchy(const CellVisit& visit, bool geometry) {
  std::vector<PlacementFrame> stack;
  int64_t drawn = EnterCell(visit, stack, geometry);
  CellVisit next;
  while (!stack.empty()) {
    if (NextVisit(stack.back(), next, drawn)) {
      drawn += EnterCell(next, stack);
    } else {
      (*onPath_)[stack.back().visit.cellId] = 0;
      stack.pop_back();
    }
  }
  return drawn;
}

// Returns null for an unknown id, or when the unreadable-cells hook refuses the cell. Without the
// hook, an unloaded cell is loaded on the spot.
Cell* CellDrawer::ReadyCell(uint32_t id) {
  Cell* cell = library_.GetCell(id);
  if (!cell) return nullptr;
  // The whole-cell path needs no index; a window query builds the indexes when it first needs them.
  if (settings_.unreadableCells) {
    if (!settings_.unreadableCells->Load(library_, *cell, id)) return nullptr;
  } else if (!cell->loaded) {
    library_.LoadCell(*cell, false);
  }
  return cell;
}

int64_t CellDrawer::EnterCell(const CellVisit& visit, std::vector<PlacementFrame>& stack, bool geometry) {
  Cell* cell = ReadyCell(visit.cellId);
  if (!cell) return 0;
  // Grows the flag vector to cover ids past its end, with the new entries cleared.
  if (onPath_->size() <= visit.cellId) onPath_->resize(size_t(visit.cellId) + 1, 0);
  (*onPath_)[visit.cellId] = 1;
  int64_t drawn = geometry ? DrawCellGeometry(*cell, visit.window, visit.placement) : 0;
  // A cell that places nothing needs no frame, so its flag comes off at once.
  if (!cell->HasReferences()) {
    (*onPath_)[visit.cellId] = 0;
    return drawn;
  }
  // SetLayerStyle may have changed textColour_ while this cell's own shapes were drawn, so names
  // of placements start from the outline colour again.
  if (settings_.showTexts) textColour_ = ToRaster(settings_.outlineColour);
  // Placements at levels below 2 are drawn as boxes, so the outline pen is set before NextVisit
  // draws them.
  if (visit.level < 2) SelectOutlinePen();
  PlacementFrame frame;
  frame.visit = visit;
  frame.cell = cell;
  stack.push_back(frame);
  return drawn;
}

// Resumes the frame where it stopped: first any open array's remaining elements, then the next
// reference whose index entry meets the window. Returns true with next filled when a cell is to be
// entered. Boxes and outlines drawn along the way are added to drawn.
bool CellDrawer::NextVisit(PlacementFrame& frame, CellVisit& next, int64_t& drawn) {
  const SpatialIndex& index = frame.cell->HasReferences()->index;
  const Box& window = frame.visit.window;
  for (;;) {
    if (frame.array && NextArrayElement(frame, next, drawn)) return true;
    frame.entry = frame.entry ? index.QueryNext(frame.entry, window) : index.QueryFirst(window);
    if (!frame.entry) return false;
    const SRef& ref = *static_cast<const SRef*>(frame.entry->payload);
    uint32_t id = ref.CellId();
    Cell* placed = library_.GetCell(id);
    // Placements of missing or empty cells draw nothing.
    if (!placed || placed->box.IsEmpty()) continue;
    if (ref.IsArray()) {
      const ARef& array = static_cast<const ARef&>(ref);
      // A one-by-one array at level 2 or deeper is handled like a single placement. Below level 2,
      // every array goes through StartArray so that its whole box is drawn.
      if (int32_t(array.columns) * array.rows > 1 || frame.visit.level < 2) {
        StartArray(frame, array, *placed, drawn);
        continue;
      }
    }
    if (VisitPlaced(frame, id, *placed, ref, next, drawn)) return true;
  }
}

bool CellDrawer::OverBudget() const {
  // For example, 100 array elements visited add 100 * kElementWork, even when they paint nothing
  // themselves.
  return raster_.Work() - workAtStart_ + elementsVisited_ * kElementWork + arraysOpened_ * kArrayWork > workLimit_;
}

// Draws the whole array's box once, labelled with the cell's name and its size, such as "inv
// (4x3)". It is highlighted only when the array was not opened and places the highlighted cell.
void CellDrawer::DrawArrayBox(const PlacementFrame& frame, const ARef& array, const Cell& placed, bool tooSmall) {
  const Trans& placement = frame.visit.placement;
  bool highlighted = int32_t(array.CellId()) == settings_.highlightedCell;
  Box box;
  array.GetBox(box, placed.box);
  placement.ApplyToBox(box);
  Trans whole = array;
  whole.Compose(placement);
  std::string label =
      std::string(placed.Name()) + " (" + std::to_string(array.columns) + "x" + std::to_string(array.rows) + ")";
  DrawPlacementBox(box, whole.orientation, tooSmall && highlighted, label);
}

// An array too small to see, or met past the budget, is drawn as a box and not opened. Otherwise
// ArraySamples chooses which of the elements in the window to visit, given the scale.
void CellDrawer::StartArray(PlacementFrame& frame, const ARef& array, Cell& placed, int64_t& drawn) {
  const Trans& placement = frame.visit.placement;
  int32_t level = frame.visit.level;
  Box box;
  array.GetBox(box, placed.box);
  placement.ApplyToBox(box);
  bool tooSmall = IsTooSmall(sizeTest_, level, box) || OverBudget();
  ArraySamples elements;
  if (!tooSmall) {
    ++arraysOpened_;
    // For example, 0.5 pixels per unit under a magnification of 2 gives 1. windowPixels is the
    // window's longer side at that scale.
    double magnification = placement.IsMagnified() ? std::fabs(double(placement.magnification)) : 1.0;
    double pixelsPerUnit = view_.PixelsPerUnit() * magnification;
    const Box& window = frame.visit.window;
    double windowPixels = double(std::max(window.Width(), window.Height())) * pixelsPerUnit;
    elements =
        ArraySamples(array, placed.box, ElementsInWindow(array, placed.box, window), pixelsPerUnit, windowPixels);
  }
  if (level < 2 || tooSmall || elements.FarEndLeftOut()) {
    DrawArrayBox(frame, array, placed, tooSmall);
    ++drawn;
  }
  if (tooSmall) return;
  // With frame.array set, NextVisit resumes this array before it queries the index again.
  frame.array = &array;
  frame.placed = &placed;
  frame.elements = elements;
}

// Returns true with next set when an element is to be entered. The sampler keeps its place, so the
// next call continues after that element. If the budget runs out part way, the whole array box is
// drawn and the remaining elements are dropped.
bool CellDrawer::NextArrayElement(PlacementFrame& frame, CellVisit& next, int64_t& drawn) {
  const ARef& array = *frame.array;
  uint32_t id = array.CellId();
  bool highlighted = int32_t(id) == settings_.highlightedCell;
  int32_t column = 0;
  int32_t row = 0;
  while (frame.elements.Next(column, row)) {
    if (OverBudget()) {
      DrawArrayBox(frame, array, *frame.placed, true);
      ++drawn;
      break;
    }
    ++elementsVisited_;
    Trans element;
    array.ElementTrans(column, row, element);
    Trans composed = element;
    composed.Compose(frame.visit.placement);
    // Below level 2, or for the highlighted cell, each element becomes an unlabelled box rather
    // than being entered.
    if (frame.visit.level < 2 || highlighted) {
      Box elementBox = frame.placed->box;
      composed.ApplyToBox(elementBox);
      DrawPlacementBox(elementBox, composed.orientation, highlighted, std::string());
      ++drawn;
    } else if (VisitElement(frame, id, *frame.placed, element, composed, next, drawn)) {
      return true;
    }
  }
  // Clearing the array sends NextVisit back to the index.
  frame.array = nullptr;
  return false;
}

// elementTrans is the reference's own transform, and composed takes it on to view coordinates.
// Below level 2, or for the highlighted cell, the placement is drawn as a named box and not
// entered.
bool CellDrawer::VisitPlaced(const PlacementFrame& frame, uint32_t placedId, Cell& placed, const Trans& elementTrans,
                             CellVisit& next, int64_t& drawn) {
  Trans composed = elementTrans;
  composed.Compose(frame.visit.placement);
  if (frame.visit.level < 2 || int32_t(placedId) == settings_.highlightedCell) {
    Box box = placed.box;
    composed.ApplyToBox(box);
    DrawPlacementBox(box, composed.orientation, int32_t(placedId) == settings_.highlightedCell, placed.Name());
    ++drawn;
    return false;
  }
  return VisitElement(frame, placedId, placed, elementTrans, composed, next, drawn);
}

bool CellDrawer::VisitElement(const PlacementFrame& frame, uint32_t placedId, Cell& placed, const Trans& elementTrans,
                              const Trans& composed, CellVisit& next, int64_t& drawn) {
  // Cells that are too small, and cells already on the path, get only their outline.
  Box box = placed.box;
  composed.ApplyToBox(box);
  // A cell already on the path places itself: drawing it again would never end.
  if (IsTooSmall(sizeTest_, frame.visit.level, box) || (placedId < onPath_->size() && (*onPath_)[placedId])) {
    DrawCellOutline(placed, composed);
    ++drawn;
    return false;
  }
  // The window is in the parent cell's own coordinates, so ChildWindow needs only elementTrans.
  // The composed transform carries the full chain down to the view.
  next = CellVisit{placedId, ChildWindow(frame.visit.window, elementTrans), composed, frame.visit.level - 1};
  // When a cell image stands in for the cell, the image is drawn here and no frame is pushed.
  if (!UsesImage(placedId, placed, next.window)) return true;
  drawn += DrawThroughImage(placedId, composed, next.level);
  return false;
}

// Rounds each coordinate to the nearest pixel, with halves going up. The box's upper y2 gives the
// top row. Returns false when any edge falls outside 32 bits, and every caller then skips the box.
bool CellDrawer::DeviceBox(const Box& box, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const {
  double l = std::floor(view_.DeviceX(box.x1) + 0.5);
  double r = std::floor(view_.DeviceX(box.x2) + 0.5);
  double t = std::floor(view_.DeviceY(box.y2) + 0.5);
  double b = std::floor(view_.DeviceY(box.y1) + 0.5);
  if (!FitsInt32(l) || !FitsInt32(r) || !FitsInt32(t) || !FitsInt32(b)) return false;
  left = int32_t(l);
  right = int32_t(r);
  top = int32_t(t);
  bottom = int32_t(b);
  return true;
}

void CellDrawer::SelectOutlinePen() {
  raster_.SetPen(ToRaster(settings_.outlineColour));
  raster_.SetFill(RasterFill());
}

// A highlighted box is drawn once, in the highlight colour. The outline pen is restored either way
// for later drawing. The orientation tick and the label need a width over kLabelWidth: 60 pixels
// qualify, 59 do not.
void CellDrawer::DrawPlacementBox(const Box& box, int orientation, bool highlighted, const std::string& label) {
  int32_t left, top, right, bottom;
  if (!DeviceBox(box, left, top, right, bottom)) return;
  if (highlighted) {
    raster_.SetPen(ToRaster(settings_.highlightColour));
    raster_.SetFill(RasterFill());
    DrawBox(raster_, left, top, right - left, bottom - top);
  }
  SelectOutlinePen();
  if (!highlighted) DrawBox(raster_, left, top, right - left, bottom - top);
  if (!settings_.showNames || label.empty() || int64_t(right) - left <= kLabelWidth) return;
  TickLine tick = OrientationTick(left, right, bottom, top, orientation);
  raster_.DrawLine(tick.x1, tick.y1, tick.x2, tick.y2);
  StampText(label, left, top);
}

// The label threshold matches DrawPlacementBox: more than kLabelWidth pixels wide.
void CellDrawer::DrawCellOutline(const Cell& cell, const Trans& placement) {
  Box box = cell.box;
  placement.ApplyToBox(box);
  int32_t left, top, right, bottom;
  if (!DeviceBox(box, left, top, right, bottom)) return;
  SelectOutlinePen();
  DrawBox(raster_, left, top, right - left, bottom - top);
  if (!settings_.showNames || int64_t(right) - left < kLabelWidth + 1) return;
  TickLine tick = OrientationTick(left, right, bottom, top, placement.orientation);
  raster_.DrawLine(tick.x1, tick.y1, tick.x2, tick.y2);
  StampText(cell.Name(), left, top);
}

// A key absent from the layer map takes the default colour for its high part and low byte. For
// example, key 0x0102 gives DefaultLayerColour(1, 2).
uint32_t CellDrawer::LayerColour(LayerKey key) const {
  auto found = library_.layerMap.find(key);
  if (found != library_.layerMap.end()) return found->second.colour;
  return DefaultLayerColour(key >> 8, key & 0xff);
}

// Outside ordered drawing, the kLayerHidden bit of the colour word decides. Inside a pass, only
// the pass's key shows. In the first pass there is no shown key, so every key is recorded in met
// and hidden.
bool CellDrawer::IsHidden(LayerKey key) const {
  if (!ordered_) return (LayerColour(key) & kLayerHidden) != 0;
  if (ordered_->shown) return *ordered_->shown != key;
  ordered_->met.insert(key);
  return true;
}

// Sets the pen and fill for a layer, and returns false for a hidden one so that the caller skips
// it. Outline mode or a transparent brush fills nothing. Style 0 or solid fills in the pen colour.
// Any other style fills with a tile.
bool CellDrawer::SetLayerStyle(LayerKey key) {
  if (IsHidden(key)) return false;
  auto found = library_.layerMap.find(key);
  uint32_t word = LayerColour(key);
  RasterColour colour = LayerPenColour(word);
  raster_.SetPen(colour);
  RasterFill fill;
  uint32_t style = found != library_.layerMap.end() ? found->second.brushStyle : 0;
  if (settings_.showOutlines || style == wxBRUSHSTYLE_TRANSPARENT) {
    fill.kind = RasterFill::Kind::kNone;
  } else if (style == 0 || style == wxBRUSHSTYLE_SOLID) {
    fill.kind = RasterFill::Kind::kSolid;
    fill.colour = colour;
  } else {
    // Patterns are drawn in the pen colour, the blue floor included.
    fill.kind = RasterFill::Kind::kTile;
    // The tile's colour key packs red, green and blue into the low three bytes. For example, (16,
    // 32, 8) gives 0x082010.
    fill.tile = tiles_.Get(style, uint32_t(colour.red) | uint32_t(colour.green) << 8 | uint32_t(colour.blue) << 16);
    // Of the pattern styles, only stipple changes the colour of later texts.
    if (style == wxBRUSHSTYLE_STIPPLE) textColour_ = colour;
  }
  raster_.SetFill(fill);
  return true;
}

// Texts need the placed cell to span at least kTextCellWidth by kTextCellHeight pixels. A cell
// wholly inside the window, which is in the cell's own coordinates, draws every shape list
// directly. Any other cell goes through its spatial indexes.
int64_t CellDrawer::DrawCellGeometry(Cell& cell, const Box& window, const Trans& placement) {
  bool moves = !IsIdentity(placement);
  Box viewBox = cell.box;
  if (moves) placement.ApplyToBox(viewBox);
  int32_t left, top, right, bottom;
  bool texts = settings_.showTexts && cell.texts.Count() > 0 && DeviceBox(viewBox, left, top, right, bottom) &&
               int64_t(right) - left >= kTextCellWidth && int64_t(bottom) - top >= kTextCellHeight;
  if (!window.Contains(cell.box)) return DrawQueriedShapes(cell, window, placement, moves, texts);
  int64_t drawn = 0;
  for (const auto& layer : cell.shapes) {
    if (layer.second.Count() == 0 || !SetLayerStyle(layer.first)) continue;
    DrawShapeList(layer.second, placement, moves, drawn);
  }
  if (texts) DrawCellTexts(cell, placement, moves);
  return drawn;
}

// Each group is decoded once, at its first position; every further position moves the device
// points by the change of the accumulated, truncated pixel delta.
void CellDrawer::DrawShapeList(const ShapeGroupList& list, const Trans& placement, bool moves, int64_t& drawn) {
  double pixels = view_.PixelsPerUnit();
  for (const ShapeGroup* group = list.Head(); group; group = group->next) {
    const ShapePosition* first = group->firstPosition;
    if (!first) continue;
    Box device;
    // n is 0 when the shape collapses to a point or lines; DrawShape then works from the box
    // alone.
    size_t n = ShapeToDevice(*group->record, first->x, first->y, placement, moves, device);
    DrawShape(n, device);
    ++drawn;
    if (!first->next) continue;
    Point previous(first->x, first->y);
    if (moves) Place(placement, previous);
    double sumX = 0;
    double sumY = 0;
    int64_t shiftedX = 0;
    int64_t shiftedY = 0;
    for (const ShapePosition* p = first->next; p; p = p->next) {
      Point at(p->x, p->y);
      if (moves) Place(placement, at);
      // Deltas are summed in pixels, with y negated for device rows. For example, positions 10
      // units apart at 0.25 pixels per unit give sums 2.5, 5 and 7.5, hence shifts of 2, 3 and 2.
      // The rounding error never accumulates.
      sumX += double(int64_t(at.x) - previous.x) * pixels;
      sumY -= double(int64_t(at.y) - previous.y) * pixels;
      previous = at;
      // The cast truncates towards zero.
      int64_t wholeX = int64_t(std::clamp(sumX, -4e18, 4e18));
      int64_t wholeY = int64_t(std::clamp(sumY, -4e18, 4e18));
      // The clamp above keeps the cast defined. dx and dy are the whole pixels gained since the
      // last shift.
      int64_t dx = wholeX - shiftedX;
      int64_t dy = wholeY - shiftedY;
      shiftedX = wholeX;
      shiftedY = wholeY;
      if (dx != 0 || dy != 0) {
        // Shifting the stored points and box reuses the first decode; a coordinate pushed past 32
        // bits saturates.
        for (size_t i = 0; i < n; ++i) points_[i] = Point(Shifted(points_[i].x, dx), Shifted(points_[i].y, dy));
        device = Box(Shifted(device.x1, dx), Shifted(device.y1, dy), Shifted(device.x2, dx), Shifted(device.y2, dy));
      }
      DrawShape(n, device);
      ++drawn;
    }
  }
}

// The style is looked up again only when a text's key differs from the previous one. Texts on a
// hidden key are skipped.
void CellDrawer::DrawCellTexts(const Cell& cell, const Trans& placement, bool moves) {
  bool visible = false;
  bool first = true;
  LayerKey current = 0;
  for (ListNode* node = cell.texts.Head(); node; node = node->next) {
    const TextItem& text = *static_cast<const TextItem*>(node->item);
    if (first || text.key != current) {
      first = false;
      current = text.key;
      visible = SetLayerStyle(text.key);
      if (visible) textColour_ = LayerPenColour(LayerColour(text.key));
    }
    if (visible) DrawText(text, placement, moves);
  }
}

// Stops at the first layer key at or above kPlacementKey. Shapes wholly inside the window are
// decoded as stored; others are clipped to the window ring by ring. previous persists across
// layers, so repeated thin shapes on one spot are painted once.
int64_t CellDrawer::DrawQueriedShapes(Cell& cell, const Box& window, const Trans& placement, bool moves, bool texts) {
  EnsureShapeIndexes(cell);
  int64_t drawn = 0;
  Box previous;
  for (auto& layer : cell.layers) {
    if (layer.first >= kPlacementKey) break;
    if (layer.second.Count() == 0 || !SetLayerStyle(layer.first)) continue;
    if (texts) textColour_ = LayerPenColour(LayerColour(layer.first));
    const SpatialIndex& index = layer.second.index;
    for (SpatialNode* e = index.QueryFirst(window); e; e = index.QueryNext(e, window)) {
      // A zero-size entry is handled as a text item.
      if (e->box.x1 == e->box.x2 && e->box.y1 == e->box.y2) {
        if (texts) DrawText(*static_cast<const TextItem*>(e->payload), placement, moves);
        continue;
      }
      const ShapePosition* p = static_cast<const ShapePosition*>(e->payload);
      Box device;
      if (window.Contains(e->box)) {
        DrawQueriedShape(ShapeToDevice(*p->group->record, p->x, p->y, placement, moves, device), device, previous);
        ++drawn;
        continue;
      }
      RingSet rings;
      p->group->record->ToRing(rings, Point(p->x, p->y));
      rings.ClipToBox(window, false);
      // Clipping can leave several rings in one list. RingToDevice marks the vertices it walks, so
      // each ring is drawn once.
      rings.ClearVertexFlags(kVertexVisited);
      for (RingVertex* v = rings.Head(); v; v = v->next) {
        if (v->flags & kVertexVisited) continue;
        DrawQueriedShape(RingToDevice(v, placement, moves, device), device, previous);
        ++drawn;
      }
    }
  }
  return drawn;
}

// Maps the text's point and its three neighbours one unit away, and draws them as a small shape.
// The label is stamped at the device position of the text's own point.
void CellDrawer::DrawText(const TextItem& text, const Trans& placement, bool moves) {
  Point corners[4] = {Point(text.x, text.y), Point(text.x, text.y), Point(text.x, text.y), Point(text.x, text.y)};
  corners[1].x = WrapToInt32(int64_t(text.x) + 1);
  corners[2].x = corners[1].x;
  corners[2].y = WrapToInt32(int64_t(text.y) + 1);
  corners[3].y = corners[2].y;
  Box device;
  for (size_t i = 0; i < 4; ++i) {
    if (moves) Place(placement, corners[i]);
    StorePoint(i, corners[i], device);
  }
  DrawShape(4, device);
  StampText(library_.TextString(text.textId), points_[0].x, points_[0].y);
}

// The raster's rectangle is passed as the shown window. Each stamp is blended at its offset from
// (x, y) in the current textColour_.
void CellDrawer::StampText(const std::string& text, int32_t x, int32_t y) {
  const StampWindow shown{raster_.Left(), raster_.Top(), raster_.Width(), raster_.Height()};
  stamps_.Draw(text, x, y, shown, [this](const TextStamp& stamp, int32_t at, int32_t top) {
    raster_.BlendStamp(Shifted(at, stamp.dx), Shifted(top, stamp.dy), stamp.width, stamp.height, stamp.coverage.data(),
                       textColour_);
  });
}

// Grows points_ by doubling, to at least i + 1 entries, so a record with any vertex count fits.
// Each point also extends the device box.
void CellDrawer::StorePoint(size_t i, const Point& p, Box& device) {
  if (points_.size() <= i) points_.resize(std::max(points_.size() * 2, i + 1));
  int32_t x = view_.ToDeviceX(p.x);
  int32_t y = view_.ToDeviceY(p.y);
  points_[i] = Point(x, y);
  device.Extend(x, y);
}

// When the corners map without wrap, their device box alone decides: a shape that does not
// classify as a polygon returns 0 and is drawn from the box. Otherwise every vertex is decoded.
size_t CellDrawer::ShapeToDevice(const DBPolygon& record, int32_t x, int32_t y, const Trans& placement, bool moves,
                                 Box& device) {
  Box local;
  record.GetBox(local);
  Point low;
  Point high;
  if (CornersWithoutWrap(x, y, local, placement, moves, low, high)) {
    if (moves) {
      Place(placement, low);
      Place(placement, high);
    }
    device = Box();
    device.Extend(view_.ToDeviceX(low.x), view_.ToDeviceY(low.y));
    device.Extend(view_.ToDeviceX(high.x), view_.ToDeviceY(high.y));
    if (ClassifyShape(device.x1, device.y1, device.x2, device.y2) != ShapeForm::kPolygon) return 0;
  }
  return DecodeToDevice(record, x, y, placement, moves, device);
}

// The first vertex sits at (x, y) itself. NextVertex yields each later one, and valueIndex carries
// its place in the record.
size_t CellDrawer::DecodeToDevice(const DBPolygon& record, int32_t x, int32_t y, const Trans& placement, bool moves,
                                  Box& device) {
  device = Box();
  uint32_t n = record.VertexCount();
  int32_t vx = 0;
  int32_t vy = 0;
  uint32_t valueIndex = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (i > 0) record.NextVertex(i, valueIndex, vx, vy);
    Point p(WrapToInt32(int64_t(x) + vx), WrapToInt32(int64_t(y) + vy));
    if (moves) Place(placement, p);
    StorePoint(i, p, device);
  }
  return n;
}

// Follows ringNext until it reaches start again or a null link, counting the points stored.
size_t CellDrawer::RingToDevice(const RingVertex* start, const Trans& placement, bool moves, Box& device) {
  device = Box();
  size_t n = 0;
  const RingVertex* v = start;
  do {
    const_cast<RingVertex*>(v)->flags |= kVertexVisited;
    Point p(v->x, v->y);
    if (moves) Place(placement, p);
    StorePoint(n++, p, device);
    v = v->ringNext;
  } while (v && v != start);
  return n;
}

// Points and lines come from the box alone; only a polygon reads the first n entries of points_.
void CellDrawer::DrawShape(size_t n, const Box& device) {
  switch (ClassifyShape(device.x1, device.y1, device.x2, device.y2)) {
    case ShapeForm::kPoint: raster_.DrawPoint(device.x1, device.y1); break;
    case ShapeForm::kLine: raster_.DrawLine(device.x1, device.y1, device.x2, device.y2); break;
    case ShapeForm::kTwoVerticalLines:
      raster_.DrawLine(device.x1, device.y1, device.x1, device.y2);
      raster_.DrawLine(device.x2, device.y1, device.x2, device.y2);
      break;
    case ShapeForm::kTwoHorizontalLines:
      raster_.DrawLine(device.x1, device.y1, device.x2, device.y1);
      raster_.DrawLine(device.x1, device.y2, device.x2, device.y2);
      break;
    case ShapeForm::kPolygon: raster_.DrawPolygon(points_.data(), n); break;
  }
}

void CellDrawer::DrawQueriedShape(size_t n, const Box& device, Box& previous) {
  ShapeForm form = ClassifyShape(device.x1, device.y1, device.x2, device.y2);
  bool thin = form == ShapeForm::kPoint || form == ShapeForm::kLine;
  if (thin && device == previous) return;
  previous = device;
  DrawShape(n, device);
}

// ordered_ points at a local only for the passes below. EndOrdered clears it on every exit, an
// exception included.
void CellDrawer::DrawOrdered(uint32_t cellId, const Box& window, int32_t depth, bool accelerated) {
  OrderedLayers ordered;
  ordered_ = &ordered;
  struct EndOrdered {
    CellDrawer& drawer;
    ~EndOrdered() { drawer.ordered_ = nullptr; }
  } end{*this};
  // The first pass shows no layer: it learns which layers the cells in view use. Those that the
  // layer map lacks (it holds only the layers up to 511 of a library read back) are visible and
  // take their turn among the others in key order.
  DrawOrderedPass(cellId, window, depth, accelerated);
  // The set gives ascending order without duplicates. For example, met keys 5 and 900, with the
  // map holding 5 hidden and 7 visible, give passes for 7 and 900.
  std::set<LayerKey> shown;
  for (LayerKey key : ordered.met) {
    if (library_.layerMap.count(key) == 0) shown.insert(key);
  }
  for (const auto& layer : library_.layerMap) {
    if (!layer.second.IsHidden()) shown.insert(layer.first);
  }
  for (LayerKey key : shown) {
    ordered.shown = key;
    DrawOrderedPass(cellId, window, depth, accelerated);
  }
}

void CellDrawer::DrawOrderedPass(uint32_t cellId, const Box& window, int32_t depth, bool accelerated) {
  // Images show the layers visible when they were made: each layer makes its own.
  CellImages::Pass pass(settings_.images);
  // The hierarchy path starts from the identity placement, with depth as its level.
  if (accelerated) {
    DrawCellAccelerated(cellId);
  } else {
    DrawCellHierarchy(cellId, window, Trans(), depth);
  }
}
