/*
 * Carries out what the Find dock asks for: it searches open levels at once or the game folder on a
 * worker thread, steps through the hits and replaces them. Find clears the last results, AddLevel
 * collects new ones, ShowFound hands them to the dock and AfterSearch takes a step that had to
 * wait. Entries of Found refer to their level by its index in Levels, so levels are not removed
 * between searches. SearchSerial grows with each search, which tells a late folder search from the
 * current one. Resolve finds a result's document again before it is used.
 */
#include "mainwindow/TfindLinkU.h"

#include "level/TlevelDiffU.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

std::string FileNameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

std::string LevelName(const TLevelDocument& document) {
  return document.Untitled() ? document.Name() : FileNameOf(document.FileName());
}

std::string DocumentPath(const TLevelDocument& document) {
  // An untitled level has the empty path. Other paths are made canonical, so that two spellings of
  // one file compare equal when levels are matched by path.
  return document.Untitled() ? std::string() : TCodeSearch::CanonicalPath(document.FileName());
}

QString Plural(std::size_t count, const char* one, const char* many) {
  return QString::number(count) + ' ' + (count == 1 ? one : many);
}

}  // namespace

// Context owns the watchers of folder searches and receives their signals, so once it has gone
// with the link, no finished search calls back into it.
TFindLink::TFindLink(TFindDock& dock, TFindHost& host)
    : Dock(dock), Host(host), Context(std::make_unique<QObject>()) {
  Dock.OnFind = [this] { Find(); };
  Dock.OnReplace = [this] { ReplaceChosen(); };
  Dock.OnReplaceAll = [this] { ReplaceAll(); };
  Dock.OnBufferCode = [this] { Dock.SetFindCode(Host.BufferCode()); };
  Dock.OnRowActivated = [this](int row) { Choose(row); };
}

// The dock may outlive the link as the window goes.
TFindLink::~TFindLink() {
  Dock.OnFind = nullptr;
  Dock.OnReplace = nullptr;
  Dock.OnReplaceAll = nullptr;
  Dock.OnBufferCode = nullptr;
  Dock.OnRowActivated = nullptr;
}

void TFindLink::Open() {
  Dock.SetFolderScope(!Host.GameFolder().empty());
  Dock.show();
  Dock.raise();
  Dock.FocusFindField();
}

bool TFindLink::ReadQuery(TQuery& query) {
  // Done before the scope is read: when the folder has gone, the dock moves its choice to the open
  // levels, and Scope then returns that.
  Dock.SetFolderScope(!Host.GameFolder().empty());
  const std::optional<std::int16_t> code = Dock.FindCode();
  if (!code) {
    Dock.ShowSummary("Type the code to find: 1 to 4 hexadecimal digits");
    return false;
  }
  query.Match = {*code, Dock.MatchDataBits()};
  query.Scope = Dock.Scope();
  return true;
}

bool TFindLink::QueryChanged() {
  const std::optional<std::int16_t> code = Dock.FindCode();
  // A field without a code counts as unchanged, so stepping goes on through the results there are.
  return code && !(TQuery{{*code, Dock.MatchDataBits()}, Dock.Scope()} == Query);
}

void TFindLink::Find() {
  TQuery query;
  if (!ReadQuery(query)) {
    return;
  }
  Query = query;
  Levels.clear();
  Found.clear();
  FoundCount = 0;
  Problems.clear();
  ChosenRow = -1;
  const unsigned serial = ++SearchSerial;
  switch (Query.Scope) {
    case TFindScope::Level:
      FindInOpen({&Host.ActiveLevel()});
      break;
    case TFindScope::OpenLevels:
      FindInOpen(Host.OpenLevels());
      break;
    case TFindScope::GameFolder:
      StartFolderSearch(Host.GameFolder());
      return;
  }
  DoneSerial = serial;
  ShowFound();
  AfterSearch();
}

void TFindLink::AddLevel(TFindLevel level, const std::vector<TCodeHit>& hits) {
  if (hits.empty()) {
    return;
  }
  // Count and FoundCount take in every hit, while Found stops at MaxListed, so the summary can
  // give the full number when the table does not list them all.
  level.Count = hits.size();
  FoundCount += hits.size();
  for (const TCodeHit& hit : hits) {
    if (Found.size() == MaxListed) {
      break;
    }
    Found.push_back({Levels.size(), hit});
  }
  Levels.push_back(std::move(level));
}

void TFindLink::FindInOpen(const std::vector<TLevelDocument*>& documents) {
  for (TLevelDocument* document : documents) {
    AddLevel({document, DocumentPath(*document), LevelName(*document)},
             TCodeSearch::Find(document->Level(), Query.Match));
  }
}

void TFindLink::StartFolderSearch(const std::string& folder) {
  Dock.ShowResults({}, {}, "Searching the game folder...", -1);
  const unsigned serial = SearchSerial;
  const TCodeMatch match = Query.Match;
  auto* watcher = new QFutureWatcher<TFolderHits>(Context.get());
  QObject::connect(watcher, &QFutureWatcher<TFolderHits>::finished, Context.get(),
                   [this, watcher, serial] {
                     FolderSearchDone(serial, watcher->result());
                     watcher->deleteLater();
                   });
  // Folder and match are copied into the task, as the link may start another search or be
  // destroyed while it runs.
  watcher->setFuture(
      QtConcurrent::run([folder, match] { return TCodeSearch::FindInFolder(folder, match); }));
}

// Levels open in the window are taken as they are on screen, which their files may not yet be.
void TFindLink::FolderSearchDone(unsigned serial, const TFolderHits& search) {
  // Another search has begun since, and Levels and Found now belong to it.
  if (serial != SearchSerial) {
    return;
  }
  QStringList problems;
  if (!search.Error.empty()) {
    problems << QString::fromStdString("The game folder cannot be read: " + search.Error);
  }
  for (const std::string& notLevel : search.NotLevels) {
    problems << QString::fromStdString(notLevel);
  }
  std::vector<std::pair<std::string, TLevelDocument*>> open;
  for (TLevelDocument* document : Host.OpenLevels()) {
    open.emplace_back(DocumentPath(*document), document);
  }
  for (std::size_t i = 0; i < search.Levels.size(); ++i) {
    const TFileHits& level = search.Levels[i];
    const auto document = std::find_if(open.begin(), open.end(),
                                       [&](const auto& o) { return o.first == level.Path; });
    if (document != open.end()) {
      AddLevel({document->second, level.Path, search.Names[i]},
               TCodeSearch::Find(document->second->Level(), Query.Match));
    } else if (!level.Error.empty()) {
      problems << QString::fromStdString(search.Names[i] + " " + level.Error);
    } else {
      AddLevel({nullptr, level.Path, search.Names[i]}, level.Hits);
    }
  }
  Problems = problems.join('\n');
  DoneSerial = serial;
  ShowFound();
  AfterSearch();
}

void TFindLink::AfterSearch() {
  // Reset before Go runs, because Go sets a new pending step when the query was changed during the
  // search.
  const int step = PendingStep;
  PendingStep = 0;
  if (step != 0 && !Found.empty()) {
    Go(step);
  }
}

void TFindLink::ShowFound() {
  std::vector<std::string> names;
  names.reserve(Levels.size());
  for (const TFindLevel& level : Levels) {
    names.push_back(level.Name);
  }
  std::vector<TFindRow> rows;
  rows.reserve(Found.size());
  for (const TFindResult& result : Found) {
    rows.push_back({result.Level, result.Hit.Col, result.Hit.Row, result.Hit.Code});
  }
  QString summary;
  if (FoundCount == 0) {
    summary = QString::fromStdString("No cell holds " + TLevelDiff::Hex(Query.Match.Code));
    if (!Query.Match.MatchDataBits && TCodeSearch::IsBackground(Query.Match.Code)) {
      summary += " or another code of its tile";
    }
  } else {
    std::size_t levels = 0;
    // A level whose cells were all replaced one by one stays in Levels with Count 0, which keeps
    // the indexes in Found right; it is left out of the number here.
    for (const TFindLevel& level : Levels) {
      levels += level.Count > 0 ? 1 : 0;
    }
    summary = Plural(FoundCount, "cell", "cells") + " in " + Plural(levels, "level", "levels");
  }
  if (Found.size() < FoundCount) {
    summary += QString("; the first %1 are listed").arg(Found.size());
  }
  if (!Problems.isEmpty()) {
    summary += '\n' + Problems;
  }
  Dock.ShowResults(names, rows, summary, ChosenRow);
}

void TFindLink::Go(int step) {
  if (Searching()) {
    PendingStep = step;
    return;
  }
  // Results of another code than the field's are found again first.
  if (Found.empty() || QueryChanged()) {
    PendingStep = step;
    Find();
    return;
  }
  const int count = static_cast<int>(Found.size());
  // With no row chosen, a step forward starts at the first row and a step back at the last.
  // Otherwise the step wraps round: from row 0 of 5, a step of -1 gives -1 % 5, which is -1 in
  // C++, and adding count makes it 4. The second remainder brings sums of count or more back into
  // range.
  const int row =
      ChosenRow < 0 ? (step > 0 ? 0 : count - 1) : ((ChosenRow + step) % count + count) % count;
  Choose(row);
}

void TFindLink::Choose(int row) {
  if (row < 0 || row >= static_cast<int>(Found.size())) {
    return;
  }
  ChosenRow = row;
  const TFindResult& result = Found[static_cast<std::size_t>(row)];
  if (TLevelDocument* document = Resolve(Levels[result.Level])) {
    Host.ShowCell(*document, result.Hit.Col, result.Hit.Row);
  }
  Dock.ShowCurrent(row);
}

bool TFindLink::StillOpen(const TFindLevel& level) {
  if (level.Document == nullptr) {
    return false;
  }
  const std::vector<TLevelDocument*> open = Host.OpenLevels();
  // The address is looked for among the open levels before it is followed, as the document may
  // have been destroyed. The path is compared too, since a document saved under another name is no
  // longer the level that was searched.
  return std::find(open.begin(), open.end(), level.Document) != open.end() &&
         DocumentPath(*level.Document) == level.Path;
}

// The level as it is open now: a level closed since the search, or a folder level that was not
// open, is opened again from its file.
TLevelDocument* TFindLink::Resolve(TFindLevel& level) {
  if (StillOpen(level)) {
    return level.Document;
  }
  level.Document = nullptr;
  if (level.Path.empty()) {
    return nullptr;
  }
  for (TLevelDocument* open : Host.OpenLevels()) {
    if (DocumentPath(*open) == level.Path) {
      level.Document = open;
    }
  }
  if (level.Document == nullptr) {
    level.Document = Host.OpenLevel(level.Path);
  }
  return level.Document;
}

bool TFindLink::ReadReplacement(TCodeReplacement& replacement) {
  const std::optional<std::int16_t> code = Dock.ReplaceCode();
  if (!code) {
    Dock.ShowSummary("Type the code to replace with: 1 to 4 hexadecimal digits");
    return false;
  }
  replacement = {*code, Dock.KeepDataBits()};
  return true;
}

void TFindLink::ReplaceChosen() {
  TCodeReplacement replacement;
  if (!ReadReplacement(replacement) || Searching()) {
    return;
  }
  // With nothing chosen, the first press just goes to a cell and replaces nothing, so the user
  // sees it before it changes.
  if (ChosenRow < 0) {
    Go(1);
    return;
  }
  Host.FinishGestures();
  const auto row = static_cast<std::size_t>(ChosenRow);
  const TFindResult result = Found[row];
  TFindLevel& level = Levels[result.Level];
  if (TLevelDocument* document = Resolve(level)) {
    const TCellRect changed =
        TCodeSearch::Replace(*document, Query.Match, replacement, result.Hit.Col, result.Hit.Row);
    Host.LevelReplaced(*document, changed);
    const std::int16_t now = document->Level().GetCell(result.Hit.Col, result.Hit.Row);
    // The cell can still match, as when data bits are ignored and only those changed. It then
    // stays listed with its new code and the choice moves on; otherwise its row is erased and the
    // next one slides into its place.
    if (Query.Match.Matches(now)) {
      Found[row].Hit.Code = now;
      ++ChosenRow;
    } else {
      Found.erase(Found.begin() + static_cast<std::ptrdiff_t>(row));
      --level.Count;
      --FoundCount;
    }
  }
  if (Found.empty()) {
    ChosenRow = -1;
  } else {
    // Past the last row the choice returns to the first: with row 2 of 3 erased, 2 % 2 is 0. An
    // empty list is handled apart, as a remainder by 0 is undefined.
    ChosenRow %= static_cast<int>(Found.size());
  }
  ShowFound();
  Choose(ChosenRow);
}

void TFindLink::ReplaceAll() {
  TCodeReplacement replacement;
  if (!ReadReplacement(replacement) || Searching() || Levels.empty()) {
    return;
  }
  Host.FinishGestures();
  std::size_t cells = 0;
  std::size_t levels = 0;
  std::size_t unopened = 0;
  // Goes by Levels and not by Found, so matching cells past MaxListed are replaced too.
  for (TFindLevel& found : Levels) {
    TLevelDocument* document = Resolve(found);
    if (document == nullptr) {
      ++unopened;
      continue;
    }
    const TRawLevel& level = document->Level();
    // Counted before Replace changes the cells, and without those the replacement would leave as
    // they are.
    cells += static_cast<std::size_t>(
        std::count_if(std::begin(level.Cells), std::end(level.Cells), [&](std::int16_t code) {
          return Query.Match.Matches(code) && replacement.Apply(code) != code;
        }));
    const TCellRect changed = TCodeSearch::Replace(*document, Query.Match, replacement);
    Host.LevelReplaced(*document, changed);
    levels += changed.Empty() ? 0 : 1;
  }
  std::string said = "Replaced " + Plural(cells, "cell", "cells").toStdString() + " in " +
                     Plural(levels, "level", "levels").toStdString();
  if (unopened > 0) {
    said += "; " + Plural(unopened, "level", "levels").toStdString() + " could not be opened";
  }
  Host.ShowStatus(said);
  // Searched again only after the loop, as Find clears the Levels it walks through.
  Find();
}

bool TFindLink::WantsPalette() const {
  return Dock.FieldWantsPalette();
}

bool TFindLink::PaletteClicked(std::int16_t code) {
  if (!Dock.FieldWantsPalette()) {
    return false;
  }
  // The code goes in first, so that FocusFindField selects the new text and the next typed code
  // overwrites it.
  Dock.SetFindCode(code);
  Dock.FocusFindField();
  return true;
}
