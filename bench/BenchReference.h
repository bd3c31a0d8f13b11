// The reference every benchmark's ratios are taken against: the fastest of many memcpys of the
// same bytes in the benchmark's own process, cache-hot. Load from elsewhere on the machine only
// ever slows a copy down, so the fastest is what this machine's memory does when left alone; and
// the same bytes copied again and again are in the cache as far as the cache holds them.
#pragma once

#include "level/Tlevelu.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <map>
#include <vector>

// What most ratios copy: one level view's whole surface, 2048 x 1440 x 4 bytes.
inline constexpr std::size_t LevelSurfaceBytes =
    std::size_t(LevelWidth * TileSize) * (LevelHeight * TileSize) * 4;
// At least 20, as the figures promise.
inline constexpr int ReferenceCopies = 30;

// Seconds of the fastest of `copies` memcpys of `bytes` bytes, always between the same two
// buffers, after one copy that brings them into the cache.
inline double FastestMemcpySeconds(std::size_t bytes, int copies = ReferenceCopies) {
  struct TBuffers {
    std::vector<unsigned char> From, To;
  };
  static std::map<std::size_t, TBuffers> buffers;
  TBuffers& pair = buffers[bytes];
  if (pair.From.size() != bytes) {
    pair.From.assign(bytes, 1);
    pair.To.assign(bytes, 2);
  }
  const auto copy = [&pair, bytes](int i) {
    pair.From[std::size_t(i) % bytes] = static_cast<unsigned char>(i);
    std::memcpy(pair.To.data(), pair.From.data(), bytes);
    asm volatile("" : : "r"(pair.To.data()) : "memory");
  };
  copy(0);
  double best = 1e9;
  for (int i = 1; i <= copies; ++i) {
    const auto start = std::chrono::steady_clock::now();
    copy(i);
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}
