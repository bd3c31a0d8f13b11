#include "level/TtileRowsU.h"

#include "level/Tlevelu.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The tile row and its grid pixels, as a cell's own drawing leaves them: the bottom row in the
// grid's colour but for its first pixel, the right column in it but for its top pixel.
void CopyTileRows(QRgb* out, const TTileRows& rows) {
  for (int i = 0; i < rows.Count; ++i, out += TileSize) {
    if (rows.Sources[i] != nullptr) {
      std::memcpy(out, rows.Sources[i] + rows.Y * rows.Stride, TileSize * sizeof(QRgb));
    } else {
      std::fill_n(out, TileSize, qRgb(0, 0, 0));
    }
    if (rows.Grid && rows.Y == TileSize - 1) {
      std::fill_n(out + 1, TileSize - 1, rows.GridColor);
    } else if (rows.Grid && rows.Y > 0) {
      out[TileSize - 1] = rows.GridColor;
    }
  }
}

// -1 when nothing is forced, else what a TWholeTileRowsOverride asks for.
std::atomic<int> ForcedWhole{-1};

#if defined(__x86_64__)

// A tile row is 64 bytes, one AVX-512 register: each goes in one load and one store, the grid's
// pixels put in by a masked blend. Where the processor's stores are that wide (AMD's family 26)
// a level's whole drawing took two thirds of the time of the 16-byte moves of CopyTileRows.
[[gnu::target("avx512f")]] void CopyWholeTileRows(QRgb* out, const TTileRows& rows) {
  static_assert(TileSize * sizeof(QRgb) == sizeof(__m512i));
  const __m512i black = _mm512_set1_epi32(int(qRgb(0, 0, 0)));
  const std::ptrdiff_t from = rows.Y * rows.Stride;
  if (!rows.Grid || rows.Y == 0) {
    for (int i = 0; i < rows.Count; ++i, out += TileSize) {
      const QRgb* source = rows.Sources[i];
      _mm512_storeu_si512(out, source != nullptr ? _mm512_loadu_si512(source + from) : black);
    }
    return;
  }
  const __m512i grid = _mm512_set1_epi32(int(rows.GridColor));
  // The tile's own pixels: the first of its bottom row, all but the last of any other.
  const __mmask16 own = rows.Y == TileSize - 1 ? 0x0001 : 0x7FFF;
  for (int i = 0; i < rows.Count; ++i, out += TileSize) {
    const QRgb* source = rows.Sources[i];
    const __m512i pixels = source != nullptr ? _mm512_loadu_si512(source + from) : black;
    _mm512_storeu_si512(out, _mm512_mask_blend_epi32(own, grid, pixels));
  }
}

#endif

#if defined(__SSE2__)

constexpr int Pieces = TileSize / 4;  // a tile row in 16-byte pieces

// Cell i's tile row, grid pixels in, as four pieces of four pixels. Always inlined: as a call it
// put the pieces through memory, and the step in the window was a fifth slower for it.
[[gnu::always_inline]] inline void TakePieces(const TTileRows& rows, int i,
                                              __m128i (&piece)[Pieces]) {
  if (rows.Sources[i] != nullptr) {
    const auto* source = reinterpret_cast<const __m128i*>(rows.Sources[i] + rows.Y * rows.Stride);
    for (int p = 0; p < Pieces; ++p) {
      piece[p] = _mm_loadu_si128(source + p);
    }
  } else {
    for (__m128i& p : piece) {
      p = _mm_set1_epi32(int(qRgb(0, 0, 0)));
    }
  }
  if (!rows.Grid || rows.Y == 0) {
    return;
  }
  const __m128i grid = _mm_set1_epi32(int(rows.GridColor));
  if (rows.Y == TileSize - 1) {
    const __m128i first = _mm_setr_epi32(-1, 0, 0, 0);
    piece[0] = _mm_or_si128(_mm_and_si128(first, piece[0]), _mm_andnot_si128(first, grid));
    for (int p = 1; p < Pieces; ++p) {
      piece[p] = grid;
    }
  } else {
    const __m128i last = _mm_setr_epi32(0, 0, 0, -1);
    piece[Pieces - 1] =
        _mm_or_si128(_mm_andnot_si128(last, piece[Pieces - 1]), _mm_and_si128(last, grid));
  }
}

void StoreLanes(QRgb* out, __m128i piece, int from, int to) {
  alignas(16) QRgb lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), piece);
  std::memcpy(out, lanes + from, std::size_t(to - from) * sizeof(QRgb));
}

// `out` lies `Offset` pixels past a 16-byte boundary. Streaming stores take whole aligned lines
// of four pixels, so each is put together from the end of one piece and the start of the next;
// the few pixels before the first boundary and after the last go by plain stores. The pieces
// stay in registers between the palette's load and the store, which keeps the loads of the next
// cells going while the stores drain: putting a row together in a buffer first made the same
// stores three times as slow.
template <int Offset>
void StreamTileRows(QRgb* out, const TTileRows& rows) {
  constexpr int head = (4 - Offset) % 4;  // pixels before the first boundary
  auto* to = reinterpret_cast<__m128i*>(out + head);
  __m128i previous = _mm_setzero_si128();
  for (int i = 0; i < rows.Count; ++i) {
    __m128i piece[Pieces];
    TakePieces(rows, i, piece);
    for (int p = 0; p < Pieces; ++p) {
      if constexpr (Offset == 0) {
        _mm_stream_si128(to++, piece[p]);
      } else if (i == 0 && p == 0) {
        StoreLanes(out, piece[0], 0, head);
      } else {
        _mm_stream_si128(to++, _mm_or_si128(_mm_srli_si128(previous, 4 * head),
                                            _mm_slli_si128(piece[p], 4 * Offset)));
      }
      previous = piece[p];
    }
  }
  if constexpr (Offset != 0) {
    if (rows.Count > 0) {
      StoreLanes(reinterpret_cast<QRgb*>(to), previous, head, 4);
    }
  }
}

#endif

}  // namespace

void StoreTileRows(QRgb* out, const TTileRows& rows, TPixelStores stores) {
#if defined(__SSE2__)
  if (stores == TPixelStores::Streaming) {
    switch ((reinterpret_cast<std::uintptr_t>(out) / sizeof(QRgb)) % 4) {
      case 0:
        return StreamTileRows<0>(out, rows);
      case 1:
        return StreamTileRows<1>(out, rows);
      case 2:
        return StreamTileRows<2>(out, rows);
      default:
        return StreamTileRows<3>(out, rows);
    }
  }
#else
  (void)stores;
#endif
#if defined(__x86_64__)
  if (WholeTileRows()) {
    return CopyWholeTileRows(out, rows);
  }
#endif
  CopyTileRows(out, rows);
}

bool CanCopyWholeTileRows() {
#if defined(__x86_64__)
  static const bool can = __builtin_cpu_supports("avx512f");
  return can;
#else
  return false;
#endif
}

bool WholeTileRows() {
  const int forced = ForcedWhole.load(std::memory_order_relaxed);
  return CanCopyWholeTileRows() && forced != 0;
}

TWholeTileRowsOverride::TWholeTileRowsOverride(bool whole)
    : Previous(ForcedWhole.exchange(whole ? 1 : 0)) {}

TWholeTileRowsOverride::~TWholeTileRowsOverride() {
  ForcedWhole.store(Previous);
}
