/*
 * Runs each edit case through the ring geometry of the Sizing, Merge or Subtract command. A thrown
 * Error, or running out of memory, becomes the command's error line; otherwise the result goes to
 * the oracle. WriteCase prints a case in the header's line format. OracleTally counts cases and
 * failures per operation and keeps a bounded list of the smallest failing cases.
 */
#include "tests/differential/differential_run.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <sstream>

#include "canvas/view/polygon_commands.h"
#include "db/error.h"
#include "db/poly/ring_set.h"
#include "tests/db/poly/ring_test_util.h"
#include "tests/differential/edit_oracle.h"

namespace differential {

namespace {

RingSet ToRingSet(const std::vector<Ring>& rings) {
  RingSet set;
  for (const Ring& ring : rings) set.AddRing(ring.data(), uint32_t(ring.size()));
  return set;
}

void WriteRings(std::ostream& out, const char* label, const std::vector<Ring>& rings) {
  out << label << ' ' << rings.size() << '\n';
  for (const Ring& ring : rings) {
    out << ring.size();
    for (const Point& p : ring) out << ' ' << p.x << ' ' << p.y;
    out << '\n';
  }
}

}  // namespace

CaseOutcome RunCase(const EditCase& edit) {
  CaseOutcome outcome;
  outcome.edit = edit;
  // Timing starts before the input becomes a RingSet and stops before the oracle runs.
  const auto start = std::chrono::steady_clock::now();
  try {
    RingSet rings = ToRingSet(edit.input);
    switch (edit.op) {
      case EditOp::kSize: outcome.result = ringtest::ExtractRings(SizedOutline(rings, edit.amount)); break;
      case EditOp::kMerge: outcome.result = ringtest::ExtractRings(MergeRings(rings)); break;
      case EditOp::kSubtract: outcome.result = ringtest::ExtractRings(SubtractRectangle(rings, edit.area)); break;
    }
  } catch (const Error& error) {
    outcome.error = ErrorLine(error);
  } catch (const std::bad_alloc&) {
    // As the commands report it.
    outcome.error = ErrorLine(TooComplexError());
  }
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The error line loses its last character before it serves as the failure; a case that threw
  // skips the oracle, and its result stays empty because the assignment never ran.
  if (!outcome.error.empty()) {
    outcome.error.pop_back();
    outcome.failure = outcome.error;
    return outcome;
  }
  outcome.failure = OracleFailure(edit, outcome.result);
  return outcome;
}

void WriteCase(std::ostream& out, const CaseOutcome& outcome) {
  const EditCase& edit = outcome.edit;
  const Box& r = edit.area;
  // Only Subtract has an area; the other operations write zeros in its four fields, so every case
  // line has nine fields.
  const bool hasArea = edit.op == EditOp::kSubtract;
  out << "case " << edit.seed << ' ' << OpName(edit.op) << ' ' << KindName(edit.kind) << ' ' << edit.amount << ' '
      << (hasArea ? r.x1 : 0) << ' ' << (hasArea ? r.y1 : 0) << ' ' << (hasArea ? r.x2 : 0) << ' '
      << (hasArea ? r.y2 : 0) << '\n';
  if (outcome.failure.empty()) {
    out << "oracle ok\n";
  } else {
    out << "oracle fail " << outcome.failure << '\n';
  }
  WriteRings(out, "input", edit.input);
  WriteRings(out, "result", outcome.result);
}

size_t VertexCount(const std::vector<Ring>& rings) {
  size_t n = 0;
  for (const Ring& ring : rings) n += ring.size();
  return n;
}

void OracleTally::Add(const CaseOutcome& outcome) {
  const size_t op = size_t(outcome.edit.op);
  ++cases[op];
  if (outcome.failure.empty()) return;
  ++failures[op];
  failed.push_back(outcome);
  // Once twice kKeptFailures failures have piled up, a sort by input vertex count keeps the
  // kKeptFailures smallest, so sorting happens only now and then; with 20, the 40th failure trims
  // the list back to 20.
  if (failed.size() >= 2 * kKeptFailures) {
    SortFailures();
    failed.resize(kKeptFailures);
  }
}

void OracleTally::SortFailures() {
  // The sort is stable, so failures with equal vertex counts keep the order in which they arrived.
  std::stable_sort(failed.begin(), failed.end(), [](const CaseOutcome& a, const CaseOutcome& b) {
    return VertexCount(a.edit.input) < VertexCount(b.edit.input);
  });
}

std::string OracleTally::Table() const {
  std::ostringstream out;
  out << "oracle     cases    failed\n";
  for (EditOp op : {EditOp::kSize, EditOp::kMerge, EditOp::kSubtract}) {
    // A stream width applies only to the next item, so it is set before each column: the name
    // left-aligned in 8, the counts right-aligned in 8 and 10.
    out.width(8);
    out << std::left << OpName(op) << std::right;
    out.width(8);
    out << cases[size_t(op)];
    out.width(10);
    out << failures[size_t(op)] << '\n';
  }
  return out.str();
}

}  // namespace differential
