/*
 * Turns a view's selection ring into edits of a loaded cell, or reshapes the ring, and reports
 * each result as an EditOutcome with a status, a redraw flag or an error line. Insert, Delete and
 * Subtract first follow the library's generation, which drops a stale pick path, and end the
 * selection after the edit; Insert and Delete work on the element at the deepest pick-walk frame.
 * Every cell edit is noted with the cell box from before it. Merge, Subtract and Sizing run their
 * boolean geometry through RunEngine before changing anything, so a failure leaves cell and
 * selection untouched.
 */
#include "canvas/view/polygon_commands.h"

#include <cctype>
#include <iterator>
#include <new>
#include <vector>

#include "canvas/view/canvas_prompts.h"
#include "canvas/view/edit_state.h"
#include "canvas/view/view_session.h"
#include "db/cell_shape_edit.h"
#include "db/db_polygon.h"
#include "db/error.h"
#include "db/library.h"
#include "db/numeric.h"
#include "db/poly/ring_set.h"
#include "db/shape_group.h"

const char* const kNotConnectedStatus = "Polygon not connected yet";

std::string EditStatusText(const EditOutcome& outcome) {
  if (!outcome.errorLine.empty()) return outcome.errorLine;
  return outcome.status.empty() ? "Ready" : outcome.status;
}

namespace {

const char* const kNoMergeLayerStatus = "Layer must be selected, cancel polygon merge";
const char* const kLayerMissingStatus = "Selected layer does not exist in top cell";
const char* const kNoRectangleStatus = "Subtracting rectangle must be drawn , cancel";

// An outcome takes one of three shapes here: a status without redraw, a redraw without status, or
// an Error's line alone.
EditOutcome Status(const char* text) { return EditOutcome{text, false, ""}; }
EditOutcome Redraw() { return EditOutcome{"", true, ""}; }
EditOutcome Failure(const Error& error) { return EditOutcome{"", false, ErrorLine(error)}; }

// Runs the polygon engine's part of a command into result. Nothing is changed before it
// succeeds, so a failure is only reported: an Error as it is, memory running out as the
// engine's own "too complex", since the input asked for more than memory holds.
template <typename Geometry>
std::optional<EditOutcome> RunEngine(RingSet& result, Geometry geometry) {
  try {
    result = geometry();
  } catch (const Error& error) {
    return Failure(error);
  } catch (const std::bad_alloc&) {
    return Failure(TooComplexError());
  }
  return std::nullopt;
}

// A zero-size box marks a text entry, since MoveText indexes a text as Box(x, y, x, y);
// RemovePicked and InsertPolygon tell texts from shapes by it.
bool IsPointBox(const Box& box) { return box.x1 == box.x2 && box.y1 == box.y2; }

// Ends the selection after an edit that consumed it; this view's state is current again.
void EndSelection(EditState& edit, const Library& library) {
  edit.Cancel();
  // Comes after the edit's NoteCellEdited has moved the generation on, so this view takes the new
  // generation as seen.
  edit.SeeGeneration(library);
}

// Stores every ring of rings as its own shape of key in cell, each indexed.
void AddEachRing(Cell& cell, RingSet& rings, LayerKey key) {
  // Vertices flagged kVertexVisited are not used as ring starts; the flags are cleared once the
  // walk is over.
  for (RingVertex* v = rings.Head(); v; v = v->next) {
    if (v->flags & kVertexVisited) continue;
    RingSet one;
    CopyRingInto(one, v);
    one.SetRingCount(1);
    cell.AddPolygonEdit(one, key);
  }
  rings.ClearVertexFlags(kVertexVisited);
}

// The element the pick path stands on, in its own cell.
struct PickedElement {
  Cell* cell = nullptr;
  LayerKey key = 0;
  SpatialNode* entry = nullptr;
  // From the shown cell into the element's cell.
  Trans fromShown;
};

std::optional<PickedElement> PickedOf(const EditState& edit) {
  if (!edit.HasPickPath()) return std::nullopt;
  const HierarchyFrame& frame = edit.pickWalk.Frames().back();
  // The last frame is the deepest one, in the element's own cell; no cell, no index entry, no
  // layer, or a placement under the cursor gives no element, so placements are never edited as
  // shapes here.
  if (!frame.cell || !frame.cursor.entry || frame.layer == frame.cell->layers.end() ||
      frame.layer->first == kPlacementKey) {
    return std::nullopt;
  }
  PickedElement picked;
  picked.cell = frame.cell;
  picked.key = frame.layer->first;
  picked.entry = frame.cursor.entry;
  picked.fromShown = frame.trans;
  // The frame's transform goes from the element's cell to the shown cell, so its inverse gives the
  // field's direction.
  picked.fromShown.Invert();
  return picked;
}

// Takes the picked element out of its cell and its index. A text item stays allocated when
// keepText is set (it is moved, not deleted).
void RemovePicked(Library& library, const PickedElement& picked, bool keepText) {
  Cell& cell = *picked.cell;
  library.NoteElementRemoved(cell, picked.entry->box);
  // Payload and text test are read before Remove, after which the entry is not touched.
  void* payload = picked.entry->payload;
  const bool isText = IsPointBox(picked.entry->box);
  cell.layers.find(picked.key)->second.index.Remove(picked.entry);
  // A shape's payload is its ShapePosition, which RemoveShapePosition takes out of the cell.
  if (!isText) {
    RemoveShapePosition(cell, picked.key, static_cast<ShapePosition*>(payload));
    return;
  }
  if (keepText) return;
  // A text is unlinked from the cell's text list by matching its payload, then its item goes back
  // to TextItemPool.
  for (ListNode* node = cell.texts.Head(); node; node = node->next) {
    if (node->item == payload) {
      cell.texts.Erase(node);
      break;
    }
  }
  TextItemPool().Free(static_cast<TextItem*>(payload));
}

EditOutcome MoveText(Library& library, EditState& edit, const PickedElement& picked) {
  RingSet& selection = edit.selectionRing;
  selection.NormalizeOrientation();
  const Box bounds = selection.GetBoundingBox();
  // The text goes to the selection's corner (x1, y2), mapped from the shown cell into the text's
  // own cell; e.g. a selection box from (0, 0) to (40, 20) gives (0, 20) before mapping.
  Point at(bounds.x1, bounds.y2);
  picked.fromShown.ApplyToPoint(at);
  Cell& cell = *picked.cell;
  const Box before = cell.box;
  TextItem* text = static_cast<TextItem*>(picked.entry->payload);
  // keepText leaves the item allocated, so the same item is indexed again below with its new
  // coordinates.
  RemovePicked(library, picked, true);
  text->x = at.x;
  text->y = at.y;
  cell.box.Extend(at.x, at.y);
  // The text keeps its own layer, so it is indexed where a rebuilt index would put it.
  cell.GetLayer(text->key, cell.box).index.Insert(Box(at.x, at.y, at.x, at.y), text);
  library.NoteCellEdited(cell, before);
  EndSelection(edit, library);
  return Redraw();
}

// 2 * floor((lo + hi) / 2), without overflow.
int64_t FlipCentre(int32_t lo, int32_t hi) {
  // E.g. lo = 3, hi = 6: sum 9 gives 2 * 4 = 8; lo = -6, hi = -3: sum -9 gives -((1 + 9) / 2) =
  // -5, so -10, flooring where plain division would truncate to -4.
  const int64_t sum = int64_t(lo) + hi;
  return 2 * (sum >= 0 ? sum / 2 : -((1 - sum) / 2));
}

}  // namespace

std::optional<LayerKey> LayerOfRow(const Library& library, int row) {
  if (row < 0 || size_t(row) >= library.layerMap.size()) return std::nullopt;
  // The map is walked one step per row in its own order, so row n gives its nth key.
  auto it = library.layerMap.begin();
  std::advance(it, row);
  return it->first;
}

EditOutcome CancelSelection(EditState& edit) {
  const bool had = edit.HasSelection();
  if (had) edit.Cancel();
  return EditOutcome{"Ready", had, ""};
}

EditOutcome InsertPolygon(ViewSession& session) {
  Library& library = *session.GetLibrary();
  EditState& edit = session.Edit();
  if (!edit.HasSelection()) return {};
  // Following the generation first drops a pick path that a library edit made stale, before
  // PickedOf reads it.
  edit.FollowGeneration(library);
  if (!edit.SelectionClosed()) return Status(kNotConnectedStatus);
  const std::optional<PickedElement> picked = PickedOf(edit);
  // A picked text is moved to the selection instead of being replaced by rings.
  if (picked && IsPointBox(picked->entry->box)) return MoveText(library, edit, *picked);

  Cell& cell = picked ? *picked->cell : *session.TopCell();
  LayerKey key = edit.editLayer;
  // A valid layer row overrides editLayer; the key chosen here is saved back to editLayer below.
  if (std::optional<LayerKey> row = LayerOfRow(library, session.SelectedLayerRow())) key = *row;
  RingSet& selection = edit.selectionRing;
  selection.RemoveCollinearVertices(0);
  // A selection that the collinear clean-up empties ends with the not-connected status and a
  // redraw, and stores nothing.
  if (selection.IsEmpty()) {
    EndSelection(edit, library);
    return EditOutcome{kNotConnectedStatus, true, ""};
  }
  // Checked before the picked element goes, so that a refused ring loses nothing.
  if (selection.CountRings() > kMaxPolygonVertices) {
    return Failure(Error(kTagDb, "Number of points exceeded limit"));
  }
  // A key whose bits above the low byte equal kPlacementLayer is refused, so no polygon lands on
  // the placement layer.
  if ((key >> 8) == kPlacementLayer) return Failure(Error(kTagDb, "Wrong layer format"));
  // Shown-cell coordinates become those of the picked element's cell; a new selection stays as
  // drawn, for the top cell.
  if (picked) picked->fromShown.ApplyToPoints(selection);
  edit.editLayer = key;
  const Box before = cell.box;
  if (picked) RemovePicked(library, *picked, false);
  selection.NormalizeOrientation();
  AddEachRing(cell, selection, key);
  library.NoteCellEdited(cell, before);
  EndSelection(edit, library);
  return Redraw();
}

EditOutcome DeletePolygon(ViewSession& session) {
  Library& library = *session.GetLibrary();
  EditState& edit = session.Edit();
  if (!edit.HasSelection()) return {};
  edit.FollowGeneration(library);
  const std::optional<PickedElement> picked = PickedOf(edit);
  // With no pickable element, e.g. a freshly drawn ring or a pick on a placement, nothing is
  // deleted and nothing redrawn.
  if (!picked) return {};
  const Box before = picked->cell->box;
  RemovePicked(library, *picked, false);
  library.NoteCellEdited(*picked->cell, before);
  EndSelection(edit, library);
  return Redraw();
}

EditOutcome PastePolygon(EditState& edit) {
  if (!edit.HasSelection()) return {};
  // Clearing the pick path, inspection and selected instance makes the moved ring a new selection,
  // so InsertPolygon later adds it to the shown cell instead of replacing its source.
  edit.selectionRing.Translate(100, -100);
  edit.pickWalk.Reset();
  edit.inspectionActive = false;
  edit.selectedInstance = SelectedInstance{};
  return Redraw();
}

// Merge, Subtract and Sizing read each ring under the non-zero rule, as the readers and the
// writers' polygon chopper fill it: every lobe of a ring that crosses or overlaps itself counts,
// whichever way it winds.
RingSet MergeRings(RingSet& rings) {
  RingSet result;
  // FilledRegion gives the area the rings cover; with no output set passed, the hole-cutting pass
  // works on result itself.
  rings.FilledRegion(result);
  result.Boolean(nullptr, kBooleanCutHoles, false);
  return result;
}

RingSet SubtractRectangle(RingSet& rings, const Box& area) {
  RingSet filled;
  rings.FilledRegion(filled);
  // The rectangle joins the filled rings as the part the subtract pass removes; the difference
  // lands in result, whose holes are then cut.
  filled.AddRectangle(area, true);
  RingSet result;
  filled.Boolean(&result, kBooleanSubtract, false);
  result.Boolean(nullptr, kBooleanCutHoles, false);
  return result;
}

std::optional<int32_t> ParseSizingAmount(const std::string& answer, double unitsPerNm) {
  size_t at = 0;
  while (at < answer.size() && (answer[at] == ' ' || answer[at] == '\t')) ++at;
  if (at == answer.size()) return std::nullopt;
  bool negative = false;
  // At most one sign is read; e.g. " -12.7" reads -12 nm, since reading stops at the dot, and with
  // unitsPerNm 1000 gives -12000.
  if (answer[at] == '-' || answer[at] == '+') negative = answer[at++] == '-';
  double nanometres = 0;
  while (at < answer.size() && std::isdigit(static_cast<unsigned char>(answer[at]))) {
    // Digits accumulate in a double, so a long digit string does not overflow an integer before
    // RoundToInt.
    nanometres = nanometres * 10 + (answer[at++] - '0');
  }
  return RoundToInt((negative ? -nanometres : nanometres) * unitsPerNm);
}

EditOutcome SizingPolygon(ViewSession& session) {
  EditState& edit = session.Edit();
  if (!edit.HasSelection()) return {};
  if (!edit.SelectionClosed()) return Status(kNotConnectedStatus);
  const std::optional<int32_t> amount = ParseSizingAmount(
      session.Prompts().AskText("Input sizing amount in nm", "Sizing", ""), session.GetLibrary()->unitsPerNm);
  if (!amount) return {};
  RingSet result;
  // The lambda captures the selection and amount by reference; RunEngine gives an outcome only on
  // failure, which returns with the selection unchanged.
  if (auto failed = RunEngine(result, [&edit, &amount] { return SizedOutline(edit.selectionRing, *amount); })) {
    return *failed;
  }
  // The pick kind and vertex are cleared because the ring set they were taken from is replaced
  // below.
  edit.pickKind = PickKind::kNone;
  edit.pickedVertex = nullptr;
  edit.selectionRing = std::move(result);
  return Redraw();
}

EditOutcome FlipXPolygon(EditState& edit) {
  if (!edit.HasSelection()) return {};
  const Box bounds = edit.selectionRing.GetBoundingBox();
  // E.g. a box from x = 3 to 6 gives c = 8, so 3 and 6 become 5 and 2: the odd width moves the
  // selection one unit left.
  const int64_t c = FlipCentre(bounds.x1, bounds.x2);
  // c is 64-bit, so c - x cannot overflow; WrapToInt32 brings the result back to 32 bits.
  for (RingVertex* v = edit.selectionRing.Head(); v; v = v->next) v->x = WrapToInt32(c - v->x);
  return Redraw();
}

EditOutcome FlipYPolygon(EditState& edit) {
  if (!edit.HasSelection()) return {};
  const Box bounds = edit.selectionRing.GetBoundingBox();
  const int64_t c = FlipCentre(bounds.y1, bounds.y2);
  for (RingVertex* v = edit.selectionRing.Head(); v; v = v->next) v->y = WrapToInt32(c - v->y);
  return Redraw();
}

EditOutcome Rotate90Polygon(EditState& edit) {
  if (!edit.HasSelection()) return {};
  const int32_t hx = edit.selectionRing.Head()->x;
  const int32_t hy = edit.selectionRing.Head()->y;
  const Trans quarterTurn(0, 0, 1.0f, 1);
  for (RingVertex* v = edit.selectionRing.Head(); v; v = v->next) {
    // The head vertex is the pivot and keeps its place; e.g. head (10, 10) and vertex (20, 10)
    // give offset (10, 0), turned to (0, 10), so the vertex goes to (10, 20).
    int32_t x = WrapToInt32(int64_t(v->x) - hx);
    int32_t y = WrapToInt32(int64_t(v->y) - hy);
    quarterTurn.ApplyToPoint(x, y);
    v->x = WrapToInt32(int64_t(x) + hx);
    v->y = WrapToInt32(int64_t(y) + hy);
  }
  return Redraw();
}

EditOutcome SnapPolygon(EditState& edit, int32_t snapGrid) {
  // A grid of 1 changes nothing, and 0 would divide by zero.
  if (!edit.HasSelection() || snapGrid < 2) return {};
  edit.selectionRing.SnapToGrid(snapGrid);
  return Redraw();
}

EditOutcome MergePolygons(ViewSession& session) {
  Library& library = *session.GetLibrary();
  const Box& lastZoomedArea = session.LastZoomedArea();
  const std::optional<LayerKey> key = LayerOfRow(library, session.SelectedLayerRow());
  if (!key) return Status(kNoMergeLayerStatus);
  Cell& cell = *session.TopCell();
  auto list = cell.shapes.find(*key);
  if (list == cell.shapes.end()) return Status(kLayerMissingStatus);
  // The area path needs the layer in the cell's spatial index; with no zoomed area or no index
  // entry for the layer, every shape of the layer is merged.
  const bool inArea = !lastZoomedArea.IsEmpty() && cell.layers.count(*key) != 0;
  RingSet source;
  std::vector<SpatialNode*> taken;
  if (inArea) {
    // Fills source with the rings of the shapes meeting the area and returns their index nodes,
    // which are removed only after the merge succeeds.
    taken = CollectShapesInArea(cell, *key, lastZoomedArea, source, false);
  } else {
    list->second.ToRings(source);
  }
  RingSet result;
  if (auto failed = RunEngine(result, [&source] { return MergeRings(source); })) return *failed;
  const Box before = cell.box;
  // The merged shapes' whole extent is noted as removed before they go; with no source shapes
  // nothing is noted.
  if (!source.IsEmpty()) library.NoteElementRemoved(cell, source.GetBoundingBox());
  if (inArea) {
    RemoveShapes(cell, *key, taken);
    // Area results are stored ring by ring, while the whole-layer result goes back as one ring
    // set, and an empty one leaves the layer without shapes.
    AddEachRing(cell, result, *key);
  } else {
    RemoveLayerShapes(cell, *key);
    if (!result.IsEmpty()) cell.AddRingSet(result, *key, true);
  }
  // The pick path may stand on a shape that went: the generation drops it.
  library.NoteCellEdited(cell, before);
  return Redraw();
}

EditOutcome SubtractPolygons(ViewSession& session) {
  Library& library = *session.GetLibrary();
  EditState& edit = session.Edit();
  // An open polyline is refused first; with no selection at all the rectangle test below refuses
  // instead.
  if (edit.HasSelection() && !edit.SelectionClosed()) return Status(kNotConnectedStatus);
  edit.FollowGeneration(library);
  // Only a four-vertex Manhattan ring that was drawn rather than picked counts as the rectangle.
  if (edit.selectionRing.VertexCount() != 4 || edit.HasPickPath() || !edit.selectionRing.IsManhattan()) {
    return Status(kNoRectangleStatus);
  }
  const LayerKey key = edit.editLayer;
  Cell& cell = *session.TopCell();
  if (cell.shapes.find(key) == cell.shapes.end()) return Status(kLayerMissingStatus);
  const Box area = edit.selectionRing.GetBoundingBox();
  const Box before = cell.box;

  auto layer = cell.layers.find(key);
  // The cut is whole when the rectangle covers the cell box or this layer's index extent; the
  // layer's shapes then go without any geometry.
  bool whole = area.Contains(cell.box) || (layer != cell.layers.end() && area.Contains(layer->second.index.Extent()));
  // A layer missing from the index gets one rebuild of the cell's index, so that its extent can be
  // tested.
  if (!whole && layer == cell.layers.end()) {
    cell.RebuildSpatialIndex();
    layer = cell.layers.find(key);
    whole = layer != cell.layers.end() && area.Contains(layer->second.index.Extent());
  }
  RingSet source;
  RingSet result;
  std::vector<SpatialNode*> taken;
  if (!whole) {
    taken = CollectShapesInArea(cell, key, area, source, false);
    if (auto failed = RunEngine(result, [&source, &area] { return SubtractRectangle(source, area); })) {
      return *failed;
    }
  }
  // The rectangle and the library change only once the cut has been made.
  library.NoteElementRemoved(cell, area);
  EndSelection(edit, library);
  if (whole) {
    RemoveLayerShapes(cell, key);
  } else {
    RemoveShapes(cell, key, taken);
    AddEachRing(cell, result, key);
  }
  library.NoteCellEdited(cell, before);
  // EndSelection ran before NoteCellEdited moved the generation on, so the view takes the new
  // generation again.
  edit.SeeGeneration(library);
  return Redraw();
}
