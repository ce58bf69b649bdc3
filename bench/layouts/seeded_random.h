#pragma once

#include <cstdint>

// splitmix64: a small, fixed generator, so that a generated layout is the same bytes on every
// run and every machine.
class SeededRandom {
 public:
  explicit SeededRandom(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // 0 to n - 1; n must be positive.
  int32_t Below(int32_t n) { return int32_t(Next() % uint64_t(n)); }

 private:
  uint64_t state_;
};
