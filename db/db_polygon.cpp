#include "db/db_polygon.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "db/binary_file.h"
#include "db/block_allocator.h"
#include "db/error.h"
#include "db/numeric.h"
#include "db/poly/ring_set.h"

namespace {

constexpr uint32_t kOctagonalBit = 0x40000000u;
constexpr uint32_t kGeneralBit = 0x80000000u;
// Code bits held in header bits 18-29.
constexpr uint64_t kInlineCodeBits = 12;

int CodeOfDelta(int64_t dx, int64_t dy) {
  if (dy == 0) return kEdgeHorizontal;
  if (dx == 0) return kEdgeVertical;
  if (dx == dy) return kEdgeDiagonalUp;
  if (dx == -dy) return kEdgeDiagonalDown;
  return kEdgeOther;
}

int CodeOfEdge(const Point& a, const Point& b) { return CodeOfDelta(int64_t(b.x) - a.x, int64_t(b.y) - a.y); }

// Codes 0 and 2 store dx, codes 1 and 3 dy, code 4 both.
bool StoresDx(int code) { return code == kEdgeHorizontal || code == kEdgeDiagonalUp || code == kEdgeOther; }
bool StoresDy(int code) { return code != kEdgeHorizontal && code != kEdgeDiagonalUp; }

int32_t Delta(int32_t from, int32_t to) { return WrapToInt32(int64_t(to) - from); }
int32_t Add(int32_t a, int64_t b) { return WrapToInt32(a + b); }

// Bit p of the code bit stream: the first 12 bits are header bits 18-29, the rest the words.
bool StreamBit(uint32_t header, const uint32_t* words, uint64_t p) {
  if (p < kInlineCodeBits) return (header >> (18 + p)) & 1u;
  p -= kInlineCodeBits;
  return (words[p / 32] >> (p % 32)) & 1u;
}

// Kind 2 stores two values for every coded edge with bit 2 set (codes 4 to 7).
uint32_t CountTwoValueEdges(uint32_t header, const uint32_t* words, uint32_t n) {
  uint32_t count = 0;
  for (uint32_t e = 0; e + 1 < n; ++e) count += StreamBit(header, words, uint64_t(e) * 3 + 2);
  return count;
}

void SetCode(DBPolygon& record, uint32_t e, int code, int bitsPerCode) {
  for (int j = 0; j < bitsPerCode; ++j) record.SetCodeBit(e, j, bitsPerCode, (code >> j) & 1);
}

// s / 2 rounded half away from zero, exactly.
int64_t HalfAwayFromZero(int64_t s) { return s >= 0 ? (s + 1) / 2 : -((1 - s) / 2); }

[[noreturn]] void ThrowInsufficientData() { throw Error(kTagLibIn, "Insufficient Polygon Data"); }

// The vertices of a ring as the compressor walks them: the chain of a RingSet along ringNext, or
// an array of points forwards or backwards. Vertex is the walk's handle of one vertex.
struct ChainWalk {
  using Vertex = const RingVertex*;
  Point At(Vertex v) const { return Point(v->x, v->y); }
  Vertex Next(Vertex v) const { return v->ringNext; }
};

struct ArrayWalk {
  using Vertex = uint32_t;
  const Point* points;
  uint32_t n;
  bool backward;
  Point At(Vertex v) const { return points[v]; }
  Vertex Next(Vertex v) const {
    if (backward) return v == 0 ? n - 1 : v - 1;
    return v + 1 == n ? 0 : v + 1;
  }
};

struct RingSurvey {
  uint32_t n = 0;
  bool manhattan = true;
  bool octilinear = true;
  // Every edge axis-parallel, of nonzero length and at a right angle to the edge before it: the
  // Manhattan record decodes back to the ring.
  bool alternates = true;
  // Edges other than axis-parallel or 45-degree among edges 0 to n - 2.
  uint32_t otherEdges = 0;
};

template <typename Walk>
RingSurvey Survey(const Walk& walk, typename Walk::Vertex start) {
  RingSurvey s;
  typename Walk::Vertex v = start;
  Point p = walk.At(v);
  // 1 for a horizontal edge, 2 for a vertical one, 0 for any other.
  int firstTurn = 0, lastTurn = 0;
  do {
    if (s.n == kMaxPolygonVertices) throw Error(kTagDb, "Number of points exceeded limit");
    typename Walk::Vertex w = walk.Next(v);
    Point q = walk.At(w);
    int code = CodeOfEdge(p, q);
    int turn = p == q ? 0 : code == kEdgeHorizontal ? 1 : code == kEdgeVertical ? 2 : 0;
    s.alternates = s.alternates && turn != 0 && turn != lastTurn;
    if (s.n == 0) firstTurn = turn;
    lastTurn = turn;
    ++s.n;
    if (code != kEdgeHorizontal && code != kEdgeVertical) s.manhattan = false;
    if (code == kEdgeOther) {
      s.octilinear = false;
      if (w != start) ++s.otherEdges;
    }
    v = w;
    p = q;
  } while (v != start);
  s.alternates = s.alternates && firstTurn != lastTurn;
  return s;
}

// Four vertices whose edges turn between horizontal and vertical, none of length 0, the first
// horizontal: a rectangle, whose Manhattan record always decodes back to it.
template <typename Walk>
bool IsRectangleFrom(const Walk& walk, typename Walk::Vertex v) {
  typename Walk::Vertex a = walk.Next(v), b = walk.Next(a), c = walk.Next(b);
  if (walk.Next(c) != v) return false;
  Point pv = walk.At(v), pa = walk.At(a), pb = walk.At(b), pc = walk.At(c);
  return pv.y == pa.y && pv.x != pa.x && pa.x == pb.x && pa.y != pb.y && pb.y == pc.y && pb.x != pc.x && pc.x == pv.x &&
         pc.y != pv.y;
}

// The vertex a Manhattan record starts from: start, or its successor when the first edge is
// vertical.
template <typename Walk>
typename Walk::Vertex ManhattanOrigin(const Walk& walk, typename Walk::Vertex start) {
  Point p = walk.At(start), q = walk.At(walk.Next(start));
  return p.x == q.x && p.y != q.y ? walk.Next(start) : start;
}

}  // namespace

// Both classes keep their code words and values right behind the object, at one offset.
static_assert(sizeof(DBPolygonExt) == sizeof(DBPolygon), "DBPolygonExt adds no fields");

namespace {

// Blocks up to this size are pooled, one pool per multiple of 8 bytes; longer records are rare.
constexpr size_t kPooledPolygonBytes = 128;
constexpr size_t kPoolStep = 8;
constexpr size_t kPoolCount = kPooledPolygonBytes / kPoolStep;

// Free blocks of one size, chained through their first word, in front of a block store.
// Blocks of one size. When the last one comes back the pool starts again at its first slot,
// so that the records of the next cell lie in the order they are made rather than in the order
// the previous cell's records were freed (see RecordPool).
struct PolygonPool {
  explicit PolygonPool(size_t bytes) : allocator(bytes, 65536 / int64_t(bytes)) {}
  void* freeHead = nullptr;
  BlockAllocator allocator;
  int64_t live = 0;
};

PolygonPool& PoolFor(size_t bytes) {
  // Never destroyed: records owned by static objects may still be deleted at exit.
  static PolygonPool* pools[kPoolCount] = {};
  size_t index = (bytes - 1) / kPoolStep;
  if (!pools[index]) pools[index] = new PolygonPool((index + 1) * kPoolStep);
  return *pools[index];
}

// The block size of the record being deleted: noted by the destructor, which still sees the
// header, for operator delete, which only gets the address.
thread_local size_t deletedBlockBytes = 0;

}  // namespace

size_t DBPolygon::BlockBytes(uint32_t header, uint32_t valueCount) {
  return sizeof(DBPolygon) + (size_t(CodeWordsFor(header)) + valueCount) * sizeof(int32_t);
}

DBPolygon::~DBPolygon() { deletedBlockBytes = BlockBytes(header_, valueCount_); }

void DBPolygon::operator delete(void* p) {
  size_t bytes = deletedBlockBytes;
  if (bytes > kPooledPolygonBytes) {
    std::free(p);
    return;
  }
  PolygonPool& pool = PoolFor(bytes);
  if (--pool.live == 0) {
    pool.freeHead = nullptr;
    pool.allocator.Rewind();
    return;
  }
  std::memcpy(p, &pool.freeHead, sizeof(void*));
  pool.freeHead = p;
}

uint32_t DBPolygon::CodeWordsFor(uint32_t header) {
  int64_t n = header & kMaxPolygonVertices;
  uint32_t kind = header >> 30;
  int64_t bits = kind == kPolygonManhattan ? 0 : kind == kPolygonOctagonal ? 2 * n - 12 : 3 * n - 15;
  return bits > 0 ? uint32_t((bits - 1) / 32 + 1) : 0;
}

DBPolygon* DBPolygon::Create(uint32_t header, uint32_t valueCount) {
  uint32_t words = CodeWordsFor(header);
  size_t bytes = BlockBytes(header, valueCount);
  void* block;
  if (bytes > kPooledPolygonBytes) {
    block = std::malloc(bytes);
    if (!block) OutOfMemory();
  } else {
    PolygonPool& pool = PoolFor(bytes);
    ++pool.live;
    block = pool.freeHead;
    if (block) {
      std::memcpy(&pool.freeHead, block, sizeof(void*));
      if (pool.freeHead) __builtin_prefetch(pool.freeHead, 1);
    } else {
      block = pool.allocator.Alloc();
    }
  }
  std::memset(static_cast<char*>(block) + sizeof(DBPolygon), 0, words * sizeof(uint32_t));
  if (words > 0) return ::new (block) DBPolygonExt(header, valueCount);
  return ::new (block) DBPolygon(header, valueCount);
}

uint32_t DBPolygon::VertexCount() const { return IsSquare() ? 4 : header_ & kMaxPolygonVertices; }

int DBPolygon::EdgeCode(uint32_t e) const {
  // Straight from the bit stream rather than through GetCodeBit: the decoder asks for a code
  // per vertex, and one virtual call per bit nearly doubles the decoding time of long records.
  int b = Kind() == kPolygonOctagonal ? 2 : 3;
  const uint32_t* words = CodeWords();
  int code = 0;
  for (int j = 0; j < b; ++j) code |= int(StreamBit(header_, words, uint64_t(e) * b + j)) << j;
  return code;
}

bool DBPolygon::GetCodeBit(uint32_t e, int j, int b) const {
  uint64_t p = uint64_t(e) * b + j;
  return p < kInlineCodeBits && StreamBit(header_, nullptr, p);
}

void DBPolygon::SetCodeBit(uint32_t e, int j, int b, bool value) {
  uint64_t p = uint64_t(e) * b + j;
  assert(p < kInlineCodeBits && "a plain record keeps its codes in the header");
  if (value && p < kInlineCodeBits) header_ |= 1u << (18 + p);
}

bool DBPolygonExt::GetCodeBit(uint32_t e, int j, int b) const {
  uint64_t p = uint64_t(e) * b + j;
  return StreamBit(Header(), CodeWords(), p);
}

void DBPolygonExt::SetCodeBit(uint32_t e, int j, int b, bool value) {
  uint64_t p = uint64_t(e) * b + j;
  if (p < kInlineCodeBits) {
    DBPolygon::SetCodeBit(e, j, b, value);
  } else if (value) {
    p -= kInlineCodeBits;
    CodeWords()[p / 32] |= 1u << (p % 32);
  }
}

void DBPolygon::NextVertex(uint32_t i, uint32_t& valueIndex, int32_t& x, int32_t& y) const {
  const int32_t* values = Values();
  uint32_t kind = Kind();
  if (kind == kPolygonManhattan) {
    if (IsSquare()) {
      x = i < 3 ? values[0] : 0;
      y = i > 1 ? values[0] : 0;
    } else if (i + 1 == VertexCount()) {
      x = 0;
    } else if (i & 1) {
      x = Add(x, values[valueIndex++]);
    } else {
      y = Add(y, values[valueIndex++]);
    }
    return;
  }
  if (kind == kPolygonOctagonal && i + 1 == VertexCount()) {
    LastOctagonalVertex(x, y);
    return;
  }
  int code = EdgeCode(i - 1);
  if (code & 4) {
    x = Add(x, values[valueIndex++]);
    y = Add(y, values[valueIndex++]);
    return;
  }
  int32_t d = values[valueIndex++];
  switch (code) {
    case kEdgeHorizontal: x = Add(x, d); break;
    case kEdgeVertical: y = Add(y, d); break;
    case kEdgeDiagonalUp:
      x = Add(x, d);
      y = Add(y, d);
      break;
    default:
      x = Add(x, -int64_t(d));
      y = Add(y, d);
      break;
  }
}

// The last vertex of kind 1 carries no value: it lies on the line of edge n - 2 through the
// previous vertex and on the line of the closing edge through the origin. Collinear codes
// (the same direction twice) determine no vertex: it stays where it is, and Compress, which
// checks every record it builds, never keeps such a record.
void DBPolygon::LastOctagonalVertex(int32_t& x, int32_t& y) const {
  uint32_t n = VertexCount();
  int c = EdgeCode(n - 2);
  int k = EdgeCode(n - 1);
  int64_t px = x, py = y;
  if (c == kEdgeHorizontal || c == kEdgeVertical) {
    if (k == c) return;
    // The coordinate that edge n - 2 keeps fixes the one that it moves.
    int64_t kept = c == kEdgeHorizontal ? py : px;
    int64_t moved = k == kEdgeDiagonalUp ? kept : k == kEdgeDiagonalDown ? -kept : 0;
    (c == kEdgeHorizontal ? x : y) = WrapToInt32(moved);
    return;
  }
  int64_t sign = c == kEdgeDiagonalUp ? -1 : 1;
  if (k == kEdgeHorizontal) {
    x = WrapToInt32(px + sign * py);
    y = 0;
  } else if (k == kEdgeVertical) {
    y = WrapToInt32(py + sign * px);
    x = 0;
  } else if (c == kEdgeDiagonalUp) {
    int64_t r = HalfAwayFromZero(-(px + py));
    x = WrapToInt32(px + r);
    y = WrapToInt32(py + r);
  } else {
    int64_t r = HalfAwayFromZero(px - py);
    x = WrapToInt32(px - r);
    y = WrapToInt32(py + r);
  }
}

void DBPolygon::GetBox(Box& out) const {
  const int32_t* values = Values();
  if (IsSquare() || IsRectangle()) {
    int32_t dx = values[0], dy = IsSquare() ? values[0] : values[1];
    out = Box::SpanPoints(Point(0, 0), Point(dx, dy));
    return;
  }
  out = Box(0, 0, 0, 0);
  uint32_t n = VertexCount(), valueIndex = 0;
  int32_t x = 0, y = 0;
  for (uint32_t i = 1; i < n; ++i) {
    NextVertex(i, valueIndex, x, y);
    out.Extend(x, y);
  }
}

void DBPolygon::ToRing(RingSet& out, const Point& at) const {
  RingVertex* first = out.PushBack(at);
  RingVertex* last = first;
  uint32_t n = VertexCount(), valueIndex = 0;
  int32_t x = 0, y = 0;
  for (uint32_t i = 1; i < n; ++i) {
    NextVertex(i, valueIndex, x, y);
    RingVertex* v = out.PushBack(Point(Add(at.x, x), Add(at.y, y)));
    Link(last, v);
    last = v;
  }
  Link(last, first);
  out.SetRingCount(out.RingCount() + 1);
}

template <typename Walk>
bool DBPolygon::DecodesTo(const Walk& walk, typename Walk::Vertex origin) const {
  uint32_t n = VertexCount(), valueIndex = 0;
  int32_t x = 0, y = 0;
  const Point o = walk.At(origin);
  typename Walk::Vertex v = origin;
  for (uint32_t i = 1; i < n; ++i) {
    NextVertex(i, valueIndex, x, y);
    v = walk.Next(v);
    const Point p = walk.At(v);
    if (Add(o.x, x) != p.x || Add(o.y, y) != p.y) return false;
  }
  return true;
}

namespace {
// The header and the values of the Manhattan record of the n-vertex ring from origin: a square
// (one value) when it has four vertices and its first two edges are as long, else n - 2 values,
// the dx of edge 0, the dy of edge 1, and so on.
template <typename Walk>
uint32_t ManhattanValues(const Walk& walk, typename Walk::Vertex origin, uint32_t n, int32_t* values) {
  typename Walk::Vertex v = origin;
  Point p = walk.At(v);
  for (uint32_t e = 0; e + 2 < n; ++e) {
    v = walk.Next(v);
    const Point q = walk.At(v);
    values[e] = e & 1 ? Delta(p.y, q.y) : Delta(p.x, q.x);
    p = q;
  }
  return n == 4 && values[0] == values[1] ? kSquareHeader : n;
}
}  // namespace

template <typename Walk>
DBPolygon* DBPolygon::EncodeManhattan(const Walk& walk, typename Walk::Vertex origin, uint32_t n) {
  if (n == 4) {
    int32_t sides[2];
    const uint32_t header = ManhattanValues(walk, origin, n, sides);
    DBPolygon* rectangle = Create(header, header == kSquareHeader ? 1 : 2);
    std::memcpy(rectangle->MutableValues(), sides, rectangle->ValueCount() * sizeof(int32_t));
    return rectangle;
  }
  DBPolygon* record = Create(n, n - 2);
  ManhattanValues(walk, origin, n, record->MutableValues());
  return record;
}

uint32_t DBPolygon::CompressRightAngled(const Point* points, uint32_t n, uint32_t start, bool backward,
                                        uint32_t& origin, int32_t* values) {
  const ArrayWalk walk{points, n, backward};
  origin = ManhattanOrigin(walk, start);
  return ManhattanValues(walk, origin, n, values);
}

template <typename Walk>
DBPolygon* DBPolygon::EncodeOctagonal(const Walk& walk, typename Walk::Vertex origin, uint32_t n) {
  DBPolygon* record = Create(n | kOctagonalBit, n - 2);
  int32_t* values = record->MutableValues();
  typename Walk::Vertex v = origin;
  Point p = walk.At(v);
  for (uint32_t e = 0; e < n; ++e) {
    v = walk.Next(v);
    const Point q = walk.At(v);
    int code = CodeOfEdge(p, q);
    SetCode(*record, e, code, 2);
    if (e + 2 < n) values[e] = StoresDx(code) ? Delta(p.x, q.x) : Delta(p.y, q.y);
    p = q;
  }
  return record;
}

template <typename Walk>
DBPolygon* DBPolygon::EncodeGeneral(const Walk& walk, typename Walk::Vertex origin, uint32_t n, uint32_t otherEdges) {
  DBPolygon* record = Create(n | kGeneralBit, n - 1 + otherEdges);
  int32_t* values = record->MutableValues();
  uint32_t valueIndex = 0;
  typename Walk::Vertex v = origin;
  Point p = walk.At(v);
  for (uint32_t e = 0; e + 1 < n; ++e) {
    v = walk.Next(v);
    const Point q = walk.At(v);
    int code = CodeOfEdge(p, q);
    SetCode(*record, e, code, 3);
    if (StoresDx(code)) values[valueIndex++] = Delta(p.x, q.x);
    if (StoresDy(code)) values[valueIndex++] = Delta(p.y, q.y);
    p = q;
  }
  return record;
}

template <typename Walk>
DBPolygonPtr DBPolygon::CompressWalk(const Walk& walk, typename Walk::Vertex start, typename Walk::Vertex& origin) {
  // The most common shape needs no survey: a rectangle is stored from the end of its first
  // horizontal edge, as the Manhattan branch below would store it.
  const typename Walk::Vertex first = ManhattanOrigin(walk, start);
  if (IsRectangleFrom(walk, first)) {
    origin = first;
    return DBPolygonPtr(EncodeManhattan(walk, first, 4));
  }
  RingSurvey survey = Survey(walk, start);
  if (survey.n < 3) throw Error(kTagDb, "Too few points in polygon");
  // The compact kinds are checked by decoding: rings that do not alternate, collinear closing
  // vertices and degenerate rings would otherwise come back as another shape.
  if (survey.manhattan && survey.n >= 4) {
    DBPolygonPtr record(EncodeManhattan(walk, first, survey.n));
    if (survey.alternates || record->DecodesTo(walk, first)) {
      origin = first;
      return record;
    }
  } else if (survey.octilinear && !survey.manhattan) {
    DBPolygonPtr record(EncodeOctagonal(walk, start, survey.n));
    if (record->DecodesTo(walk, start)) {
      origin = start;
      return record;
    }
  }
  origin = start;
  return DBPolygonPtr(EncodeGeneral(walk, start, survey.n, survey.otherEdges));
}

DBPolygonPtr DBPolygon::Compress(const RingSet& ring, const RingVertex*& origin, const RingVertex* start) {
  if (!start) start = ring.Head();
  if (!start) throw Error(kTagDb, "Too few points in polygon");
  return CompressWalk(ChainWalk(), start, origin);
}

DBPolygonPtr DBPolygon::Compress(const Point* points, uint32_t n, uint32_t start, bool backward, uint32_t& origin) {
  if (n < 3) throw Error(kTagDb, "Too few points in polygon");
  return CompressWalk(ArrayWalk{points, n, backward}, start, origin);
}

DBPolygonPtr DBPolygon::FromValues(uint32_t header, const int32_t* values, uint32_t valueCount) {
  DBPolygonPtr record(Create(header, valueCount));
  std::memcpy(record->MutableValues(), values, valueCount * sizeof(int32_t));
  return record;
}

int DBPolygon::Compare(const DBPolygon& a, const DBPolygon& b) {
  if (a.header_ != b.header_) return a.header_ < b.header_ ? -1 : 1;
  if (a.valueCount_ != b.valueCount_) return a.valueCount_ < b.valueCount_ ? -1 : 1;
  // Equal headers give equal kinds and counts, hence the same class and number of code words.
  const int32_t* wa = a.Data();
  const int32_t* wb = b.Data();
  uint32_t words = a.CodeWordCount() + a.valueCount_;
  for (uint32_t i = 0; i < words; ++i) {
    if (wa[i] != wb[i]) return wa[i] < wb[i] ? -1 : 1;
  }
  return 0;
}

void DBPolygon::Write(BinaryFile& file) const {
  file.Write4(header_);
  const uint32_t* words = CodeWords();
  for (uint32_t i = 0, count = CodeWordCount(); i < count; ++i) file.Write4(words[i]);
  const int32_t* values = Values();
  for (uint32_t i = 0; i < valueCount_; ++i) file.WriteSignedChained(values[i]);
}

DBPolygonPtr DBPolygon::Read(BinaryFile& file) {
  uint32_t header;
  if (!file.Read4(header)) ThrowInsufficientData();
  uint32_t n = header & kMaxPolygonVertices;
  uint32_t kind = header >> 30;
  if (kind == kPolygonManhattan ? header != kSquareHeader && n < 4 : n < 3) ThrowInsufficientData();
  // The value count of kind 2 follows from the codes, so the code words are read first; they
  // are bounded by the vertex limit (at most 96 KiB).
  thread_local std::vector<uint32_t> words;
  words.resize(CodeWordsFor(header));
  for (uint32_t& word : words) {
    if (!file.Read4(word)) ThrowInsufficientData();
  }
  uint32_t valueCount = n - 2;
  if (header == kSquareHeader) valueCount = 1;
  if (kind >= kPolygonGeneral) valueCount = n - 1 + CountTwoValueEdges(header, words.data(), n);
  DBPolygonPtr record(Create(header, valueCount));
  if (!words.empty()) std::memcpy(record->CodeWords(), words.data(), words.size() * sizeof(uint32_t));
  int32_t* values = record->MutableValues();
  for (uint32_t i = 0; i < valueCount; ++i) values[i] = file.ReadSignedChained();
  return record;
}
