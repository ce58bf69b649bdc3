#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>

#include "db/shape_table.h"

// The import tables of a cell being imported, one per layer key (Cell::importShapes). Hashed,
// as every shape looks its layer up; whoever writes the tables orders the keys. The table used
// last, and any other once looked up, are found again through a small cache of keys without
// the map's lookup: the shapes of a cell come on a few layers, one after another or mixed.
class ImportTables {
 public:
  using Map = std::unordered_map<uint32_t, ShapeTable>;

  ImportTables() = default;
  ImportTables(const ImportTables&) = delete;
  ImportTables& operator=(const ImportTables&) = delete;

  // The table of key, made empty when there is none.
  ShapeTable& operator[](uint32_t key) {
    if (last_.table && last_.key == key) return *last_.table;
    Cached& cached = cache_[(key * 0x9e3779b1u) >> (32 - kCacheBits)];
    if (!cached.table || cached.key != key) cached = {key, &tables_[key]};
    last_ = cached;
    return *cached.table;
  }
  ShapeTable& at(uint32_t key) { return tables_.at(key); }
  Map::iterator find(uint32_t key) { return tables_.find(key); }
  Map::iterator begin() { return tables_.begin(); }
  Map::iterator end() { return tables_.end(); }
  Map::const_iterator begin() const { return tables_.begin(); }
  Map::const_iterator end() const { return tables_.end(); }

  void clear() {
    tables_.clear();
    cache_ = {};
    last_ = {};
  }
  void swap(ImportTables& other) {
    tables_.swap(other.tables_);
    cache_ = other.cache_ = {};
    last_ = other.last_ = {};
  }

 private:
  static constexpr int kCacheBits = 6;
  // A key and its table, which the map never moves.
  struct Cached {
    uint32_t key;
    ShapeTable* table;
  };

  Map tables_;
  std::array<Cached, size_t(1) << kCacheBits> cache_ = {};
  Cached last_ = {};
};
