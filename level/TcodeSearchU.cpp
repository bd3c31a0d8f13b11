/*
 * Finds the cells whose code matches under a bit mask and rewrites them, or searches level files
 * without writing. Find supplies the cells for both. Replace on a level passes each hit to
 * TCellTools::SetCode and needs a history step already open; the document overloads open and close
 * that step themselves. A folder search lists the files, sets aside those of the wrong size and
 * hands the rest to FindInFiles, whose threads each load into a level of their own.
 */
#include "level/TcodeSearchU.h"

#include "level/TcellToolsU.h"
#include "level/TgameFolderU.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <system_error>
#include <thread>

namespace {

constexpr std::uint16_t DataBits = 31;

std::uint16_t Unsigned(std::int16_t code) {
  return static_cast<std::uint16_t>(code);
}

}  // namespace

std::int16_t TCodeReplacement::Apply(std::int16_t old) const {
  if (!KeepDataBits || !TCodeSearch::IsBackground(Code) || !TCodeSearch::IsBackground(old)) {
    return Code;
  }
  // The tile comes from Code and the low 5 bits from the old cell: Code 0x04A0 over 0x0123 gives
  // 0x04A3.
  return static_cast<std::int16_t>((Unsigned(Code) & ~DataBits) | (Unsigned(old) & DataBits));
}

// A search of a game folder runs this over every cell of every level, where few cells match: a
// block of cells is first asked whether any of them matches, which the compiler can do many
// cells at a time, and only a block that has one is gone through cell by cell.
std::vector<TCodeHit> TCodeSearch::Find(const TRawLevel& level, const TCodeMatch& match) {
  constexpr int block = 16;
  static_assert(LevelWidth % block == 0, "a block lies within one row");
  const std::uint16_t mask = match.Mask();
  // The wanted code is masked like the cells. Without that, 0x04A3 searched with its data bits
  // left out could never equal a cell masked to 0x04A0.
  const std::uint16_t value = Unsigned(match.Code) & mask;
  std::vector<TCodeHit> hits;
  for (int start = 0; start < LevelCells; start += block) {
    const std::int16_t* cells = level.Cells + start;
    bool any = false;
    for (int k = 0; k < block; ++k) {
      any |= (Unsigned(cells[k]) & mask) == value;
    }
    if (!any) {
      continue;
    }
    for (int k = 0; k < block; ++k) {
      if ((Unsigned(cells[k]) & mask) == value) {
        // All cells of a block share the row of its start: at a width of 128, start 144 gives row
        // 1 and columns 16 to 31.
        hits.push_back({start % LevelWidth + k, start / LevelWidth, cells[k]});
      }
    }
  }
  return hits;
}

int TCodeSearch::Count(const TRawLevel& level, const TCodeMatch& match) {
  return static_cast<int>(std::count_if(std::begin(level.Cells), std::end(level.Cells),
                                        [&](std::int16_t code) { return match.Matches(code); }));
}

TCellRect TCodeSearch::Replace(TRawLevel& level, TLevelHistory& history, const TCodeMatch& match,
                               const TCodeReplacement& replacement) {
  TCellRect changed;
  // Find has finished its list before the first write, so a new code that itself matches is not
  // replaced again.
  for (const TCodeHit& hit : Find(level, match)) {
    if (!TCellTools::SetCode(level, history, hit.Col, hit.Row, replacement.Apply(hit.Code))
             .Empty()) {
      changed.Include(hit.Col, hit.Row);
    }
  }
  return changed;
}

namespace {

template <class TOperation>
TCellRect ReplaceStep(TLevelDocument& document, TOperation&& operation) {
  document.BeginEdit("Replace", false);
  const TCellRect changed = document.Change("Replace", operation);
  document.EndEdit(false);
  return changed;
}

}  // namespace

TCellRect TCodeSearch::Replace(TLevelDocument& document, const TCodeMatch& match,
                               const TCodeReplacement& replacement) {
  return ReplaceStep(document, [&](TRawLevel& level, TLevelHistory& history) {
    return Replace(level, history, match, replacement);
  });
}

TCellRect TCodeSearch::Replace(TLevelDocument& document, const TCodeMatch& match,
                               const TCodeReplacement& replacement, int col, int row) {
  return ReplaceStep(document, [&](TRawLevel& level, TLevelHistory& history) {
    // The grid test guards the read of the cell. The match is asked of the code as it is now, so a
    // hit listed earlier whose cell no longer matches is left alone.
    if (!TCellTools::OnGrid(col, row) || !match.Matches(level.GetCell(col, row))) {
      return TCellRect{};
    }
    return TCellTools::SetCode(level, history, col, row,
                               replacement.Apply(level.GetCell(col, row)));
  });
}

std::vector<TFileHits> TCodeSearch::FindInFiles(const std::vector<std::string>& paths,
                                                const TCodeMatch& match, unsigned threads) {
  // Sized before any thread starts and not resized after: each index is handed out once by the
  // counter, so the threads write to different elements and need no lock.
  std::vector<TFileHits> results(paths.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    TRawLevel level;
    for (std::size_t i = next++; i < paths.size(); i = next++) {
      TFileHits& result = results[i];
      result.Path = paths[i];
      if (level.Load(paths[i])) {
        result.Hits = Find(level, match);
      } else {
        result.Error = level.LastError;
      }
    }
  };
  if (threads == 0) {
    // hardware_concurrency may return 0 when the number is not known.
    threads = std::max(1u, std::thread::hardware_concurrency());
  }
  // No more threads than files. With no paths this is 0, no helper starts and the result is empty.
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, paths.size()));
  std::vector<std::thread> helpers;
  // The calling thread takes its share, and the whole when no helper can be started.
  for (unsigned t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back(work);
    } catch (const std::exception&) {
      break;
    }
  }
  work();
  // The helpers use this function's locals by reference, so they must end before it returns;
  // destroying a thread not yet joined would also end the program.
  for (std::thread& helper : helpers) {
    helper.join();
  }
  return results;
}

TFolderHits TCodeSearch::FindInFolder(const std::string& folder, const TCodeMatch& match,
                                      unsigned threads) {
  TFolderHits found;
  const TGameFolderListing listing = ListWorldFiles(folder);
  found.Error = listing.Error;
  std::vector<std::string> paths;
  // The folder made canonical once: only a file that is a link itself needs more.
  const std::filesystem::path canonicalFolder = CanonicalPath(folder);
  for (const TGameFolderFile& file : listing.Files) {
    if (file.IsLevelSized()) {
      // Names and paths grow together, so that Names[i] belongs to Levels[i].
      found.Names.push_back(file.Name);
      std::error_code error;
      // With an error code a failed test gives false instead of throwing, and the file is then
      // named through the folder.
      paths.push_back(std::filesystem::is_symlink(file.Path, error)
                          ? CanonicalPath(file.Path)
                          : (canonicalFolder / file.Name).string());
    } else {
      found.NotLevels.push_back(file.Name + " holds " + std::to_string(file.Size) + " of " +
                                std::to_string(WorldFileSize) + " bytes");
    }
  }
  found.Levels = FindInFiles(paths, match, threads);
  return found;
}

std::string TCodeSearch::CanonicalPath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  return error ? path : canonical.string();
}
