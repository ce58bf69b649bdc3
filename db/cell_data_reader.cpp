/*
 * Reads one cell section at a time. SeekCell sets the section's end and placement position and
 * resets the state that checks order and decodes deltas. NextLayer then walks the layer blocks
 * until the placement marker, ReadGroup and ReadText read each block, and NextPlacement decodes
 * placement records until the end. Each public read wraps its work so that a cut-short stream
 * surfaces as "Insufficient Cell Data".
 */
#include "db/cell_data_reader.h"

#include <cstring>

#include "db/db_polygon.h"
#include "db/error.h"
#include "db/layout_limits.h"
#include "db/library.h"
#include "db/log.h"
#include "db/numeric.h"
#include "db/shape_group.h"
#include "db/trans.h"

namespace {

// The fewest bytes a group takes (a 4-byte header and a position count), and a position (two
// one-byte deltas).
constexpr int64_t kMinGroupBytes = 5;
constexpr int64_t kMinPositionBytes = 2;

// Malformed chained integers and the end of the stream inside a section both mean the section
// is corrupt or cut short.
[[noreturn]] void ThrowAsCellDataError(const Error& e) {
  // Only errors tagged kTagBinaryIn are renamed; any other error, such as "Wrong format", passes
  // on unchanged.
  if (std::strcmp(e.Tag(), kTagBinaryIn) == 0) throw Error(kTagLibIn, "Insufficient Cell Data");
  throw e;
}

}  // namespace

CellDataReader::CellDataReader(const Library& library) : library_(library), file_(kTagLibIn) {}

bool CellDataReader::Open(uint32_t id) {
  // Returning early keeps the stream where it stands, so SeekCell can skip the seek when the
  // reader already sits at the section.
  if (openId_ == id) return true;
  Close();
  if (!file_.Open(library_.DataPath(id), false, library_.gzip)) return false;
  openId_ = id;
  return true;
}

void CellDataReader::Close() {
  openId_ = 0;
  file_.Close();
}

void CellDataReader::SeekCell(const Cell& cell) {
  if (cell.fileId == 0) throw Error(kTagLibIn, "Cell file id invalid");
  if (!Open(cell.fileId)) ThrowSystemError(kTagLibIn, "Cannot open file " + library_.DataPath(cell.fileId));
  // A failed seek means the section's start lies beyond the file.
  if (file_.Tell() != cell.geometryPosition && !file_.Seek(cell.geometryPosition)) {
    throw Error(kTagLibIn, "Insufficient Cell Data");
  }
  end_ = cell.endPosition;
  placementsAt_ = cell.referencePosition;
  inPlacements_ = false;
  haveShapeKey_ = false;
  // Placement ids and offsets are coded against the previous record of this section only. With
  // lastId_ at -1, a first record carrying the same-cell bit fails the id check.
  previous_ = nullptr;
  lastId_ = -1;
  position_ = Point();
}

void CellDataReader::SeekPlacements(const Cell& cell) {
  SeekCell(cell);
  // SeekCell stands at the geometry position; the marker is looked for at the reference position
  // instead. At or past the end, no marker can follow.
  if (!file_.Seek(cell.referencePosition)) throw Error(kTagLibIn, "Insufficient Cell Data");
  uint16_t word;
  if (AtEnd() || !file_.Read2(word)) throw Error(kTagLibIn, "Insufficient Cell Data");
  if (word != kPlacementLayer) throw Error(kTagLibIn, "Wrong format");
  inPlacements_ = true;
}

void CellDataReader::CheckEnd() {
  if (file_.Tell() > end_) throw Error(kTagLibIn, "Wrong format");
}

bool CellDataReader::NextLayer(LayerKey& key, uint32_t& groups) {
  if (inPlacements_ || AtEnd()) return false;
  try {
    // The placement section starts where the index says, and only there: reading it from the
    // marker (loading) and from the index's position (exports) must give the same placements.
    int64_t at = file_.Tell();
    // Being past the placement position without having met it means a block ran over the marker.
    if (placementsAt_ >= 0 && at > placementsAt_) throw Error(kTagLibIn, "Wrong format");
    uint16_t layer;
    if (!file_.Read2(layer)) throw Error(kTagLibIn, "Insufficient Cell Data");
    // The marker is accepted exactly at placementsAt_, and only there. With placementsAt_ at -1,
    // no position matches, so any marker is refused.
    if ((layer == kPlacementLayer) != (at == placementsAt_)) throw Error(kTagLibIn, "Wrong format");
    if (layer == kPlacementLayer) {
      inPlacements_ = true;
      return false;
    }
    uint8_t datatype;
    if (!file_.ReadByte(datatype)) throw Error(kTagLibIn, "Insufficient Cell Data");
    groups = file_.ReadUnsignedChained();
    if (groups > uint32_t(INT32_MAX)) throw Error(kTagLibIn, "Wrong layer format");
    // For example, with 20 bytes left at most 4 groups fit; a larger count is refused before any
    // group is made.
    if (groups > Left() / kMinGroupBytes) throw Error(kTagLibIn, "Wrong format");
    key = MakeLayerKey(layer, datatype);
    if (groups > 0) {
      // Shape blocks come in ascending key order, one per key.
      if (haveShapeKey_ && key <= lastShapeKey_) throw Error(kTagLibIn, "Wrong format");
      haveShapeKey_ = true;
      lastShapeKey_ = key;
      // Cleared so that the first group of a block is not compared with the last group of the
      // block before.
      previous_ = nullptr;
    }
    key_ = key;
    return true;
  } catch (const Error& e) {
    ThrowAsCellDataError(e);
  }
}

ShapeGroup* CellDataReader::ReadGroup(ShapeGroupList& list) {
  try {
    DBPolygonPtr record = DBPolygon::Read(file_);
    uint32_t count = file_.ReadUnsignedChained();
    // The writer never writes a group without positions.
    if (count == 0 || count > uint32_t(INT32_MAX) || count > Left() / kMinPositionBytes) {
      throw Error(kTagLibIn, "Wrong format");
    }
    // Groups in ascending record order, each record once: a repeated record or position
    // would be merged away by the next save.
    if (previous_ && DBPolygon::Compare(*previous_->record, *record) >= 0) throw Error(kTagLibIn, "Wrong format");
    ShapeGroup* group = list.Append(std::move(record));
    int32_t x = 0, y = 0;
    for (uint32_t i = 0; i < count; ++i) {
      // Positions are deltas from the previous one in the group, starting from 0 and wrapping as
      // the writer wraps them.
      x = WrapToInt32(int64_t(x) + file_.ReadSignedChained());
      y = WrapToInt32(int64_t(y) + file_.ReadSignedChained());
      ShapePosition* p = group->AppendPosition(x, y);
      if (p->prev && ComparePositions(p->prev, p) >= 0) throw Error(kTagLibIn, "Wrong format");
    }
    // The end is checked once the whole group is read, so an overrun is refused at that point.
    CheckEnd();
    previous_ = group;
    return group;
  } catch (const Error& e) {
    ThrowAsCellDataError(e);
  }
}

TextItem CellDataReader::ReadText() {
  try {
    TextItem text;
    text.key = key_;
    text.x = file_.ReadSignedChained();
    text.y = file_.ReadSignedChained();
    text.textId = file_.ReadUnsignedChained();
    // A string beyond the table would be a blank label, or another's once strings are added.
    if (text.textId >= library_.strings.size()) throw Error(kTagLibIn, "Insufficient texts");
    CheckEnd();
    return text;
  } catch (const Error& e) {
    ThrowAsCellDataError(e);
  }
}

bool CellDataReader::NextPlacement(ARef& ref) {
  if (!inPlacements_ || AtEnd()) return false;
  try {
    DecodePlacement(ref);
    CheckEnd();
    return true;
  } catch (const Error& e) {
    ThrowAsCellDataError(e);
  }
}

void CellDataReader::DecodePlacement(ARef& ref) {
  uint8_t info;
  if (!file_.ReadByte(info)) throw Error(kTagLibIn, "Insufficient Reference Data");
  // With the same-cell bit set, the id of the previous record is kept.
  if (!(info & kRefSameCell)) lastId_ = file_.ReadUnsignedChained();
  if (lastId_ < 0 || lastId_ >= int64_t(library_.cells.size())) throw Error(kTagLibIn, "Cell id invalid");
  float magnification = 1.0f;
  if (info & kRefMagnified) {
    if (!file_.Read4(magnification) || !IsStorableMagnification(magnification)) {
      throw Error(kTagLibIn, "Insufficient Reference Data");
    }
  }
  // Offsets accumulate across records. For example, deltas 10 then -3 give x = 10, then x = 7,
  // matching WriteReference, which codes each offset from the record before it.
  position_.x = WrapToInt32(int64_t(position_.x) + file_.ReadSignedChained());
  position_.y = WrapToInt32(int64_t(position_.y) + file_.ReadSignedChained());
  // Starting from a fresh ARef keeps no array or magnification fields from the record decoded
  // before.
  ref = ARef();
  ref.cellWord = uint32_t(lastId_);
  if (info & kRefArray) {
    uint32_t columns = file_.ReadUnsignedChained();
    uint32_t rows = file_.ReadUnsignedChained();
    ref.columnPitch = file_.ReadSignedChained();
    ref.rowPitch = file_.ReadSignedChained();
    // The counts must fit the int16_t fields they are stored in, and an array has at least one
    // column and one row.
    if (columns < 1 || columns > INT16_MAX || rows < 1 || rows > INT16_MAX) {
      throw Error(kTagLibIn, "Insufficient Reference Data");
    }
    ref.columns = int16_t(columns);
    ref.rows = int16_t(rows);
    ref.cellWord |= kArrayBit;
  }
  ref.x = position_.x;
  ref.y = position_.y;
  ref.magnification = magnification;
  // The low three bits of the info byte hold the orientation.
  ref.orientation = uint8_t(info & kRefCodeMask);
}
