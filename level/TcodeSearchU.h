// Finding a tile code in levels and replacing it. A code is found exactly, all 16 bits, or, for
// a background code (below 0x3000) with its data bits left out, as any code that shows the same
// tile: the same code with other low 5 bits. Levels not open are read from their files, spread
// over the cores.
#pragma once

#include "level/Tdocumentu.h"
#include "level/Thistoryu.h"
#include "level/Tlevelu.h"

#include <cstdint>
#include <string>
#include <vector>

struct TCodeMatch {
  std::int16_t Code = 0;
  // Off: a background code matches every code of its tile, whatever its 5 data bits. Other
  // codes have no data bits and always match exactly.
  bool MatchDataBits = true;

  // A code of the same tile has the same bits but the low 5, and is then a background code
  // itself, so one mask tells both; inline, as a search asks it of every cell.
  bool Matches(std::int16_t code) const {
    return ((static_cast<std::uint16_t>(code) ^ static_cast<std::uint16_t>(Code)) & Mask()) == 0;
  }
  std::uint16_t Mask() const {
    return MatchDataBits || static_cast<std::uint16_t>(Code) >= 0x3000 ? 0xFFFF : 0xFFE0;
  }
  bool operator==(const TCodeMatch&) const = default;
};

struct TCodeReplacement {
  std::int16_t Code = 0;
  // On: a background cell that takes a background tile keeps its own 5 data bits, so that only
  // the tile changes. Objects and other codes have none to keep and take Code as it is.
  bool KeepDataBits = false;

  std::int16_t Apply(std::int16_t old) const;
};

struct TCodeHit {
  int Col = 0;
  int Row = 0;
  std::int16_t Code = 0;

  bool operator==(const TCodeHit&) const = default;
};

// What a search of one level file found, or why the file could not be read.
struct TFileHits {
  std::string Path;
  std::vector<TCodeHit> Hits;
  std::string Error;
};

// What a search of a game folder found: its levels in natural order, each named as in the folder
// with its file's path made canonical, so that a level open under another name is known.
struct TFolderHits {
  std::vector<std::string> Names;
  std::vector<TFileHits> Levels;
  // The world files that are not one level long, each with its size ("a.vt1 holds 10 of 23040
  // bytes").
  std::vector<std::string> NotLevels;
  // Why the folder could not be read; empty when it was.
  std::string Error;
};

class TCodeSearch {
 public:
  TCodeSearch() = delete;

  static bool IsBackground(std::int16_t code) { return static_cast<std::uint16_t>(code) < 0x3000; }

  // The matching cells in row order.
  static std::vector<TCodeHit> Find(const TRawLevel& level, const TCodeMatch& match);
  static int Count(const TRawLevel& level, const TCodeMatch& match);

  // Every matching cell takes the replacement, recorded into the open step of `history`; the
  // cells whose code changed.
  static TCellRect Replace(TRawLevel& level, TLevelHistory& history, const TCodeMatch& match,
                           const TCodeReplacement& replacement);
  // The same on a document, as one undo step "Replace"; a replacement that changes no cell
  // leaves no step and no mark.
  static TCellRect Replace(TLevelDocument& document, const TCodeMatch& match,
                           const TCodeReplacement& replacement);
  // Only cell (col, row), if it matches, as one undo step "Replace".
  static TCellRect Replace(TLevelDocument& document, const TCodeMatch& match,
                           const TCodeReplacement& replacement, int col, int row);

  // Reads each file and finds the code in it, the files shared among `threads` helpers (0: one
  // a core); the results come in the order of `paths`. Nothing is written.
  static std::vector<TFileHits> FindInFiles(const std::vector<std::string>& paths,
                                            const TCodeMatch& match, unsigned threads = 0);
  // Lists the game folder's world files and finds the code in those one level long.
  static TFolderHits FindInFolder(const std::string& folder, const TCodeMatch& match,
                                  unsigned threads = 0);
  // The same file under any name the user reached it by; the path itself when it cannot be
  // resolved.
  static std::string CanonicalPath(const std::string& path);
};
