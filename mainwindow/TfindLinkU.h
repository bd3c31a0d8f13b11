// Ties the Find dock to the levels: finds a code in the active level, in every open level or in
// every level of the game folder, goes from result to result, and replaces the code, each
// level's replacement one undo step "Replace". A game folder's levels are read on helper
// threads, so that the window goes on answering; levels open in the window are searched as
// they are on screen, not as their files hold them. Nothing here writes a file: a folder level
// that is not open is opened, with the replacement made and not saved.
#pragma once

#include "level/TcodeSearchU.h"
#include "mainwindow/TfindDockU.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TLevelDocument;
struct TCellRect;

// What the Find dock needs of the window.
class TFindHost {
 public:
  virtual ~TFindHost() = default;
  // Every level open in the window, the ones being edited first; asked for each time, as levels
  // come and go.
  virtual std::vector<TLevelDocument*> OpenLevels() = 0;
  // The level "This Level" means: the one last worked in.
  virtual TLevelDocument& ActiveLevel() = 0;
  // The game folder; empty when none is open.
  virtual std::string GameFolder() = 0;
  // Opens a level file beside the open ones, or switches to it when it is open already; nullptr
  // when it cannot be opened, which the window has then said.
  virtual TLevelDocument* OpenLevel(const std::string& fileName) = 0;
  // Brings the level to the front, scrolls its cell into view and marks it.
  virtual void ShowCell(TLevelDocument& document, int col, int row) = 0;
  // The level's cells changed by a replacement: repaint them and count the edit.
  virtual void LevelReplaced(TLevelDocument& document, const TCellRect& cells) = 0;
  // Ends the gestures in progress, before a replacement.
  virtual void FinishGestures() = 0;
  virtual std::int16_t BufferCode() = 0;
  virtual void ShowStatus(const std::string& text) = 0;
};

// A level that cells were found in. A folder level that was not open when it was found has no
// document.
struct TFindLevel {
  TLevelDocument* Document = nullptr;
  // The level's file as found (an untitled level has none), which tells a level that was closed
  // from a new one made where it was.
  std::string Path;
  std::string Name;
  // The cells found in it, listed or not.
  std::size_t Count = 0;
};

// One cell found, in the level of that index.
struct TFindResult {
  std::size_t Level = 0;
  TCodeHit Hit;
};

class TFindLink {
 public:
  TFindLink(TFindDock& dock, TFindHost& host);
  ~TFindLink();
  TFindLink(const TFindLink&) = delete;
  TFindLink& operator=(const TFindLink&) = delete;

  // Edit > Find Code: the dock shown and its field given the keyboard.
  void Open();
  // Finds what the dock's fields ask for; a folder's search ends later, see Searching.
  void Find();
  bool Searching() const { return SearchSerial != DoneSerial; }
  // To the next (step 1) or previous (-1) result, round the list; without results, finds first.
  void Go(int step);
  // The chosen result's cell, then on to the next result; without one chosen, goes to the first.
  void ReplaceChosen();
  // Every level of the results, one step each.
  void ReplaceAll();
  // A palette tile clicked: true when it went into the find field instead of the buffer.
  bool PaletteClicked(std::int16_t code);
  // Whether a palette click now would go into the find field.
  bool WantsPalette() const;

  const std::vector<TFindResult>& Results() const { return Found; }
  const TFindLevel& LevelOf(const TFindResult& result) const { return Levels[result.Level]; }
  // At most this many cells are listed; the count takes them all.
  static constexpr std::size_t MaxListed = 1000000;
  int Chosen() const { return ChosenRow; }

 private:
  struct TQuery {
    TCodeMatch Match;
    TFindScope Scope = TFindScope::Level;
    bool operator==(const TQuery&) const = default;
  };

  bool ReadQuery(TQuery& query);
  // The fields ask for another search than the one whose results are shown.
  bool QueryChanged();
  void FindInOpen(const std::vector<TLevelDocument*>& documents);
  void AddLevel(TFindLevel level, const std::vector<TCodeHit>& hits);
  void StartFolderSearch(const std::string& folder);
  void FolderSearchDone(unsigned serial, const TFolderHits& search);
  void ShowFound();
  void Choose(int row);
  TLevelDocument* Resolve(TFindLevel& level);
  bool StillOpen(const TFindLevel& level);
  bool ReadReplacement(TCodeReplacement& replacement);
  void AfterSearch();

  TFindDock& Dock;
  TFindHost& Host;
  TQuery Query;
  std::vector<TFindLevel> Levels;
  std::vector<TFindResult> Found;
  std::size_t FoundCount = 0;
  // What the last search could not read.
  QString Problems;
  int ChosenRow = -1;
  // Each search has a number: a folder's search that a newer one overtook is thrown away.
  unsigned SearchSerial = 0;
  unsigned DoneSerial = 0;
  // The step Go was asked for while there were no results yet.
  int PendingStep = 0;
  // The folder searches' ends arrive through it; it goes with the link.
  std::unique_ptr<QObject> Context;
};
