#include "db/import_tables.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Far more keys than the cache has slots, looked up in another order each round: every key
// finds its own table, the one its map holds. After clear and swap the cache holds no table
// that the map no longer does.
TEST(ImportTables, EveryKeyFindsItsOwnTableThroughTheCache) {
  constexpr uint32_t kKeys = 500;
  ImportTables tables;
  std::vector<ShapeTable*> made;
  for (uint32_t k = 0; k < kKeys; ++k) made.push_back(&tables[k * 257]);
  EXPECT_EQ(std::set<ShapeTable*>(made.begin(), made.end()).size(), size_t(kKeys));
  for (uint32_t step : {1u, 7u, 101u}) {
    for (uint32_t i = 0; i < kKeys; ++i) {
      const uint32_t k = i * step % kKeys;
      ASSERT_EQ(&tables[k * 257], made[k]) << "key " << k * 257;
      ASSERT_EQ(&tables.at(k * 257), made[k]);
    }
  }

  ImportTables other;
  other[5].AddRectangle(10, 20, 0, 0);
  tables.swap(other);
  EXPECT_FALSE(tables[5].IsEmpty());
  EXPECT_EQ(tables.find(257), tables.end());
  EXPECT_TRUE(other[257].IsEmpty());

  tables.clear();
  tables[5].AddRectangle(10, 20, 0, 0);
  EXPECT_NE(tables.find(5), tables.end()) << "the table of a key asked for after clear is in the map";
}

}  // namespace
