#include "app/TcommandLineU.h"

#include "app/TbatchCommandsU.h"
#include "level/TassetChoiceU.h"

#include "level/TlevelDiffImageU.h"
#include "level/TlevelDiffU.h"
#include "level/TlevelExportU.h"
#include "level/TlevelImageU.h"
#include "level/TlevelInfoU.h"
#include "level/Tlevelu.h"
#include "level/TmxBridgeU.h"
#include "platform/Tcanvasu.h"
#include "platform/Tsafefileu.h"
#include "platform/TuserFilesU.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <utility>

#ifndef MAPWRIGHT_VERSION
#define MAPWRIGHT_VERSION "0"
#endif

namespace {

// A map with its codes is about 110 KB; anything far bigger is not one of ours to read whole.

// A usage mistake: the message goes out with the usage line, and the exit code is BadUsage.
class EUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A command that could not be carried out: its message names the file and the reason.
class EFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string InFile(const std::string& fileName, const std::string& reason) {
  return fileName + ": " + reason;
}

struct TOptions {
  std::string Command;
  std::vector<std::string> Files;
  bool Grid = false;
  TColor GridColor = 0x808080;
  int Scale = 1;
  std::string Palette;
  bool Json = false;
  bool Lenient = false;
  std::string Output;        // -o
  std::string Png;           // --png
  std::string ConflictsPng;  // --conflicts-png
  std::string Path;          // --path
  // Exports of many levels into one folder.
  std::string OutputDir;  // --output-dir
  bool Force = false;     // --force
};

struct TCommandForm {
  const char* Name;
  std::size_t FileCount;
  std::vector<std::string> Options;
};

const std::vector<TCommandForm>& CommandForms() {
  static const std::vector<TCommandForm> forms = {
      {"--export-png",
       2,
       {"--grid", "--grid-color", "--scale", "--palette", "--output-dir", "--force"}},
      {"--export-tmx", 2, {"--palette", "--output-dir", "--force"}},
      {"--import-tmx", 2, {}},
      {"--info", 1, {"--json", "--lenient"}},
      {"--diff", 2, {"--json", "--png", "--palette"}},
      {"--dump", 1, {}},
      {"--merge", 3, {"-o", "--conflicts-png", "--palette", "--path"}},
      {"--help", 0, {}},
      {"--version", 0, {}},
  };
  return forms;
}

// "0xRRGGBB" (or "#RRGGBB") as the settings' 0x00BBGGRR colour.
TColor ParseColor(const std::string& text) {
  std::string digits;
  if (text.size() == 8 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    digits = text.substr(2);
  } else if (text.size() == 7 && text[0] == '#') {
    digits = text.substr(1);
  }
  if (digits.size() != 6 ||
      digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    throw EUsage("--grid-color takes a colour as 0xRRGGBB, not \"" + text + "\"");
  }
  const auto rgb = static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16));
  return static_cast<TColor>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

int ParseScale(const std::string& text) {
  if (text.size() == 1 && text[0] >= '1' && text[0] <= '0' + TLevelImage::MaxScale) {
    return text[0] - '0';
  }
  throw EUsage("--scale takes a whole number from 1 to " + std::to_string(TLevelImage::MaxScale) +
               ", not \"" + text + "\"");
}

void TakeOption(TOptions& options, const std::string& name, const std::string& value) {
  if (name == "--grid") {
    options.Grid = true;
  } else if (name == "--grid-color") {
    options.Grid = true;
    options.GridColor = ParseColor(value);
  } else if (name == "--scale") {
    options.Scale = ParseScale(value);
  } else if (name == "--palette") {
    options.Palette = value;
  } else if (name == "--json") {
    options.Json = true;
  } else if (name == "--lenient") {
    options.Lenient = true;
  } else if (name == "-o") {
    options.Output = value;
  } else if (name == "--png") {
    options.Png = value;
  } else if (name == "--conflicts-png") {
    options.ConflictsPng = value;
  } else if (name == "--path") {
    options.Path = value;
  } else if (name == "--output-dir") {
    if (value.empty()) {
      throw EUsage("--output-dir needs a folder");
    }
    options.OutputDir = value;
  } else if (name == "--force") {
    options.Force = true;
  }
}

bool TakesValue(const std::string& option) {
  static const std::set<std::string> withValue = {"--grid-color", "--scale",     "--palette",
                                                  "-o",           "--png",       "--conflicts-png",
                                                  "--path",       "--output-dir"};
  return withValue.count(option) != 0;
}

const TCommandForm& FormOf(const std::string& command) {
  for (const TCommandForm& form : CommandForms()) {
    if (command == form.Name) {
      return form;
    }
  }
  throw EUsage("unknown command " + command);
}

// Takes the option arguments[i], and its value, which is either written "--name=value" or is the
// next argument; returns the index of the last argument it used.
std::size_t TakeOptionAt(const std::vector<std::string>& arguments, std::size_t i,
                         const TCommandForm& form, TOptions& options) {
  const std::string& argument = arguments[i];
  const std::size_t equals = argument.find('=');
  const std::string name = argument.substr(0, equals);
  if (std::find(form.Options.begin(), form.Options.end(), name) == form.Options.end()) {
    throw EUsage(options.Command + " has no option " + name);
  }
  if (!TakesValue(name)) {
    if (equals != std::string::npos) {
      throw EUsage(name + " takes no value");
    }
    TakeOption(options, name, "");
    return i;
  }
  if (equals != std::string::npos) {
    TakeOption(options, name, argument.substr(equals + 1));
    return i;
  }
  if (i + 1 == arguments.size()) {
    throw EUsage(name + " needs a value");
  }
  TakeOption(options, name, arguments[i + 1]);
  return i + 1;
}

// A command over many levels: an export into --output-dir, or --info of more than one file or of
// a folder. Each single form stays as it was.
bool IsBatch(const TOptions& options) {
  if (options.Command == "--info") {
    return options.Files.size() > 1 ||
           (options.Files.size() == 1 && TBatchCommands::IsFolder(options.Files[0]));
  }
  return !options.OutputDir.empty();
}

void CheckFileCount(const TOptions& options, const TCommandForm& form) {
  if (IsBatch(options)) {
    if (options.Files.empty()) {
      throw EUsage(options.Command + " --output-dir takes at least one level or folder");
    }
    return;
  }
  if (options.Force) {
    throw EUsage("--force goes with --output-dir");
  }
  if (options.Files.size() != form.FileCount) {
    throw EUsage(options.Command + " takes " + std::to_string(form.FileCount) + " file name" +
                 (form.FileCount == 1 ? "" : "s") + ", not " +
                 std::to_string(options.Files.size()));
  }
}

// The command, then its files and options in any order; "--" ends the options, so that a file
// name may start with a dash.
TOptions ParseArguments(const std::vector<std::string>& arguments) {
  TOptions options;
  options.Command = arguments.at(0);
  const TCommandForm& form = FormOf(options.Command);
  bool filesOnly = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (filesOnly || argument.size() < 2 || argument[0] != '-') {
      options.Files.push_back(argument);
    } else if (argument == "--") {
      filesOnly = true;
    } else {
      i = TakeOptionAt(arguments, i, form, options);
    }
  }
  CheckFileCount(options, form);
  return options;
}

// ---- Files -------------------------------------------------------------------------------------

TEditLevel LoadLevel(const std::string& fileName) {
  TEditLevel level;
  if (!level.Load(fileName)) {
    throw EFailed(InFile(fileName, level.LastError));
  }
  return level;
}

QImage LoadPalette(const std::string& fileName) {
  // A palette that cannot be opened is named as every other file of a command is, with the
  // reader's own reason; the look reads no byte of it.
  std::vector<unsigned char> none;
  std::uintmax_t size = 0;
  std::string reason;
  if (!ReadRegularFile(fileName, 0, none, size, reason)) {
    throw EFailed(InFile(fileName, reason));
  }
  try {
    return LoadBitmapFile(fileName);
  } catch (const EInvalidGraphic& error) {
    throw EFailed(error.what());
  }
}

// A file the command reads, and what it is to the user ("the level").
struct TInput {
  const char* Role;
  std::string FileName;
};

// An output never replaces one of the command's own inputs, however it is named: the same
// name, a second (hard) name, or a link that leads to it. Checked before anything is read, so
// that nothing is written.
void RefuseOverInputs(const std::string& output, const std::vector<TInput>& inputs) {
  for (const TInput& input : inputs) {
    if (const std::string problem = OutputOverInput(output, input.Role, input.FileName);
        !problem.empty()) {
      throw EFailed(InFile(output, problem));
    }
  }
}

// A file that is no level at all but longer than one would otherwise be taken for its first
// 23040 bytes; `hint` follows the reason.
void RefuseOversized(const TEditLevel& level, const std::string& fileName,
                     const std::string& hint = "") {
  if (level.LoadedFileSize > static_cast<std::uintmax_t>(WorldFileSize)) {
    throw EFailed(InFile(fileName, "holds " + std::to_string(level.LoadedFileSize) +
                                       " bytes, not a level's " + std::to_string(WorldFileSize) +
                                       hint));
  }
}

// A level that is exactly one grid.
TEditLevel LoadWholeLevel(const std::string& fileName) {
  TEditLevel level = LoadLevel(fileName);
  RefuseOversized(level, fileName);
  return level;
}

// ---- Commands ----------------------------------------------------------------------------------

// The palette a drawing command uses, in the window's order: --palette, the game folder's own
// (when a folder was given), the user's own in the data home, the program's.
std::string PaletteFor(const TOptions& options, const std::string& programDirectory,
                       const std::string& gameFolder) {
  TAssetPlaces places;
  places.PaletteOption = options.Palette;
  places.GameFolder = gameFolder;
  places.DataFolder = TUserFiles(programDirectory).DataFolder();
  places.ProgramDirectory = programDirectory;
  return ChooseAssets(places).Palette;
}

std::string PaletteFile(const TOptions& options, const std::string& programDirectory) {
  return PaletteFor(options, programDirectory, "");
}

void WritePngOf(const TOptions& options, const TEditLevel& level, const QImage& palette,
                const std::string& output, TOutputWrite mode) {
  std::string error;
  if (!TLevelExport::WritePng(level, palette, options.Scale, {options.Grid, options.GridColor},
                              output, error, mode)) {
    throw EFailed(InFile(output, error));
  }
}

void CheckMapPalette(const QImage& palette, const std::string& paletteFile) {
  if (const std::string problem = TLevelExport::PaletteLayoutProblem(palette); !problem.empty()) {
    throw EFailed(InFile(paletteFile, problem));
  }
}

void WriteTmxOf(const TEditLevel& level, const QImage& palette, const std::string& paletteFile,
                const std::string& output, TOutputWrite mode) {
  std::string error;
  if (!TLevelExport::WriteTmx(level, palette, paletteFile, output, error, mode)) {
    throw EFailed(InFile(output, error));
  }
}

void ExportPng(const TOptions& options, const std::string& programDirectory) {
  const std::string paletteFile = PaletteFile(options, programDirectory);
  RefuseOverInputs(options.Files[1],
                   {{"the level", options.Files[0]}, {"the palette", paletteFile}});
  const TEditLevel level = LoadLevel(options.Files[0]);
  const QImage palette = LoadPalette(paletteFile);
  WritePngOf(options, level, palette, options.Files[1], TOutputWrite::Replace);
}

void ExportTmx(const TOptions& options, const std::string& programDirectory) {
  const std::string paletteFile = PaletteFile(options, programDirectory);
  RefuseOverInputs(options.Files[1],
                   {{"the level", options.Files[0]}, {"the palette", paletteFile}});
  const TEditLevel level = LoadLevel(options.Files[0]);
  const QImage palette = LoadPalette(paletteFile);
  CheckMapPalette(palette, paletteFile);
  WriteTmxOf(level, palette, paletteFile, options.Files[1], TOutputWrite::Replace);
}

void ImportTmx(const TOptions& options) {
  const std::string& mapFile = options.Files[0];
  RefuseOverInputs(options.Files[1], {{"the map", mapFile}});
  TRawLevel level;
  std::string error;
  std::vector<std::string> tilesets;
  if (!TLevelExport::ReadTmx(mapFile, level, error, &tilesets)) {
    throw EFailed(InFile(mapFile, error));
  }
  for (const std::string& tileset : tilesets) {
    RefuseOverInputs(options.Files[1], {{"the map's tileset", tileset}});
  }
  if (!level.Save(options.Files[1])) {
    throw EFailed(InFile(options.Files[1], level.LastError));
  }
}

// The summary of one level; a compact JSON object is one line.
std::string InfoOf(const TOptions& options, const std::string& fileName,
                   QJsonDocument::JsonFormat format) {
  const TEditLevel level = LoadLevel(fileName);
  if (!options.Lenient) {
    RefuseOversized(level, fileName,
                    " (--lenient reads its first " + std::to_string(WorldFileSize) + ")");
  }
  const TLevelInfo info(level);
  if (!options.Json) {
    return info.Text(fileName);
  }
  std::string json = info.JsonText(fileName, format);
  if (format == QJsonDocument::Compact) {
    json += '\n';
  }
  return json;
}

void Info(const TOptions& options, std::ostream& out) {
  out << InfoOf(options, options.Files[0], QJsonDocument::Indented);
}

// The cells of a comparison or of a merge's conflicts, for the marked picture.
template <typename TCells>
std::vector<std::pair<int, int>> CellsOf(const TCells& cells) {
  std::vector<std::pair<int, int>> positions;
  positions.reserve(cells.size());
  for (const auto& cell : cells) {
    positions.emplace_back(cell.Col, cell.Row);
  }
  return positions;
}

// The level with the cells marked, as a PNG file's bytes, made before anything is written.
QByteArray MarkedPng(const TEditLevel& level, const std::string& paletteFile,
                     const std::vector<std::pair<int, int>>& marked, const std::string& fileName) {
  const QImage palette = LoadPalette(paletteFile);
  QByteArray png;
  std::string error;
  if (!TLevelImage::EncodePng(TLevelDiffImage::Render(level, palette, marked), png, error)) {
    throw EFailed(InFile(fileName, error));
  }
  return png;
}

void WriteOutput(const std::string& fileName, const void* data, std::size_t size) {
  std::string error;
  if (!WriteFileSafely(fileName, data, size, error)) {
    throw EFailed(InFile(fileName, error));
  }
}

QJsonObject ChangeJson(const TCellDifference& change) {
  return {{"col", change.Col},
          {"row", change.Row},
          {"a", QString::fromStdString(TLevelDiff::Hex(change.Before))},
          {"b", QString::fromStdString(TLevelDiff::Hex(change.After))},
          {"onlyDataBits", change.OnlyDataBits}};
}

void PrintDiff(const TOptions& options, const std::vector<TCellDifference>& changes,
               std::ostream& out) {
  const std::size_t dataBitsOnly = TLevelDiff::CountOnlyDataBits(changes);
  if (options.Json) {
    QJsonArray cells;
    for (const TCellDifference& change : changes) {
      cells.append(ChangeJson(change));
    }
    const QJsonObject root{{"a", QString::fromStdString(options.Files[0])},
                           {"b", QString::fromStdString(options.Files[1])},
                           {"differ", static_cast<qint64>(changes.size())},
                           {"onlyDataBits", static_cast<qint64>(dataBitsOnly)},
                           {"cells", cells}};
    out << QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString();
    return;
  }
  std::string text;
  text.reserve(changes.size() * 24);
  for (const TCellDifference& change : changes) {
    TLevelDiff::AppendCell(text, change.Col, change.Row);
    text += ": ";
    TLevelDiff::AppendHex(text, change.Before);
    text += " -> ";
    TLevelDiff::AppendHex(text, change.After);
    text += '\n';
  }
  out << text << changes.size() << (changes.size() == 1 ? " cell differs (" : " cells differ (")
      << dataBitsOnly << " only in their data bits)\n";
}

int Diff(const TOptions& options, const std::string& programDirectory, std::ostream& out) {
  const std::string paletteFile = PaletteFile(options, programDirectory);
  if (!options.Png.empty()) {
    RefuseOverInputs(options.Png, {{"the first level", options.Files[0]},
                                   {"the second level", options.Files[1]},
                                   {"the palette", paletteFile}});
  }
  const TEditLevel before = LoadWholeLevel(options.Files[0]);
  const TEditLevel after = LoadWholeLevel(options.Files[1]);
  const std::vector<TCellDifference> changes = TLevelDiff::Compare(before, after);
  if (!options.Png.empty()) {
    const QByteArray png = MarkedPng(after, paletteFile, CellsOf(changes), options.Png);
    WriteOutput(options.Png, png.constData(), static_cast<std::size_t>(png.size()));
  }
  PrintDiff(options, changes, out);
  return changes.empty() ? TCommandLine::Success : TCommandLine::Different;
}

void Dump(const TOptions& options, std::ostream& out) {
  const TEditLevel level = LoadWholeLevel(options.Files[0]);
  std::string text;
  text.reserve(static_cast<std::size_t>(LevelCells) * 5);
  for (int row = 0; row < LevelHeight; ++row) {
    for (int col = 0; col < LevelWidth; ++col) {
      TLevelDiff::AppendHexDigits(text, level.GetCell(col, row));
      text += col + 1 == LevelWidth ? '\n' : ' ';
    }
  }
  out << text;
}

// Where a merge writes: the merged level, the sidecar beside the level's name (its name in the
// work tree, --path, when the level is a merge driver's temporary file), and the picture.
struct TMergeOutputs {
  std::string Level;
  std::string Sidecar;
  std::string Picture;
};

// No output replaces an input, except the merged level over ours, which is how a merge driver
// gives its result; nor one output another.
TMergeOutputs MergeOutputs(const TOptions& options, const std::string& paletteFile) {
  if (options.Output.empty()) {
    throw EUsage("--merge needs -o OUT (-o OURS merges into ours, as a git merge driver does)");
  }
  const TMergeOutputs outputs{
      options.Output, TMergeSidecar::NameFor(options.Path.empty() ? options.Output : options.Path),
      options.ConflictsPng};
  std::vector<TInput> inputs = {{"the base", options.Files[0]}, {"theirs", options.Files[2]}};
  RefuseOverInputs(outputs.Level, inputs);
  inputs.push_back({"ours", options.Files[1]});
  inputs.push_back({"the merged level", outputs.Level});
  RefuseOverInputs(outputs.Sidecar, inputs);
  if (!outputs.Picture.empty()) {
    inputs.push_back({"the palette", paletteFile});
    inputs.push_back({"the conflicts' sidecar", outputs.Sidecar});
    RefuseOverInputs(outputs.Picture, inputs);
    if (outputs.Picture == outputs.Level || outputs.Picture == outputs.Sidecar) {
      throw EFailed(InFile(outputs.Picture, "is also named as another output"));
    }
  }
  return outputs;
}

void PrintConflicts(const std::vector<TMergeConflict>& conflicts, const std::string& sidecar,
                    std::ostream& out) {
  std::string text;
  for (const TMergeConflict& c : conflicts) {
    TLevelDiff::AppendCell(text, c.Col, c.Row);
    text += ": base ";
    TLevelDiff::AppendHex(text, c.Base);
    text += " ours ";
    TLevelDiff::AppendHex(text, c.Ours);
    text += " theirs ";
    TLevelDiff::AppendHex(text, c.Theirs);
    text += '\n';
  }
  out << text;
  if (!conflicts.empty()) {
    out << conflicts.size() << (conflicts.size() == 1 ? " cell conflicts" : " cells conflict")
        << ", each with ours' code; listed in " << sidecar << '\n';
  }
}

// The outputs of one command, written one after the other: when one fails, those written before
// it that were new files are removed again, so that a failed command leaves no part of its
// result. A file that was there before stays replaced; its old content is gone.
class TOutputs {
 public:
  TOutputs() = default;
  TOutputs(const TOutputs&) = delete;
  TOutputs& operator=(const TOutputs&) = delete;
  ~TOutputs() {
    if (!Done) {
      for (const std::string& fileName : Created) {
        ::unlink(fileName.c_str());
      }
    }
  }

  void Write(const std::string& fileName, const void* data, std::size_t size) {
    struct stat status;
    const bool isNew = ::lstat(fileName.c_str(), &status) != 0 && errno == ENOENT;
    WriteOutput(fileName, data, size);
    if (isNew) {
      Created.push_back(fileName);
    }
  }
  // All are written: none is removed.
  void Keep() { Done = true; }

 private:
  std::vector<std::string> Created;
  bool Done = false;
};

// Everything is read and made before the first write. The picture goes first and the level
// last, so that a level that is there is never without the sidecar of its conflicts.
int Merge(const TOptions& options, const std::string& programDirectory, std::ostream& out) {
  const std::string paletteFile = PaletteFile(options, programDirectory);
  const TMergeOutputs outputs = MergeOutputs(options, paletteFile);
  const TEditLevel base = LoadWholeLevel(options.Files[0]);
  const TEditLevel ours = LoadWholeLevel(options.Files[1]);
  const TEditLevel theirs = LoadWholeLevel(options.Files[2]);
  TEditLevel merged;
  const std::vector<TMergeConflict> conflicts = TLevelDiff::Merge(base, ours, theirs, merged);
  TOutputs written;
  if (!outputs.Picture.empty()) {
    const QByteArray png = MarkedPng(merged, paletteFile, CellsOf(conflicts), outputs.Picture);
    written.Write(outputs.Picture, png.constData(), static_cast<std::size_t>(png.size()));
  }
  if (!conflicts.empty()) {
    const std::string sidecar = TMergeSidecar::Format(conflicts);
    written.Write(outputs.Sidecar, sidecar.data(), sidecar.size());
  }
  const TWorldFileBytes bytes = EncodeWorldFile(merged);
  written.Write(outputs.Level, bytes.data(), bytes.size());
  written.Keep();
  PrintConflicts(conflicts, outputs.Sidecar, out);
  return conflicts.empty() ? TCommandLine::Success : TCommandLine::Different;
}

// ---- Many levels -------------------------------------------------------------------------------

// The palettes of an export of many levels: each folder given draws its levels with its own
// palette when it has one, as the window does when that folder is the game folder; a level named
// on its own has no game folder. Each file is loaded once, however many folders share it.
struct TBatchPalettes {
  struct TPalette {
    std::string File;
    QImage Image;
    std::string Problem;  // why it cannot be used; then its levels are refused
  };
  std::map<std::string, TPalette> ByFile;
  std::map<std::string, const TPalette*> ByFolder;

  const TPalette& Of(const TBatchItem& item) const { return *ByFolder.at(item.Folder); }
};

// The palette of the command itself (--palette, the user's, the program's) stops the command when
// it cannot be used, as for one level; a folder's own is that folder's trouble alone.
void LoadBatchPalette(TBatchPalettes::TPalette& palette, bool map, bool folders) {
  try {
    palette.Image = LoadPalette(palette.File);
    if (map) {
      CheckMapPalette(palette.Image, palette.File);
    }
  } catch (const EFailed& error) {
    if (!folders) {
      throw;
    }
    palette.Problem = error.what();
  }
}

TBatchPalettes BatchPalettes(const TOptions& options, const std::string& programDirectory,
                             const std::vector<TBatchItem>& items) {
  TBatchPalettes palettes;
  const std::string common = PaletteFile(options, programDirectory);
  for (const TBatchItem& item : items) {
    if (palettes.ByFolder.count(item.Folder) != 0) {
      continue;
    }
    const std::string file =
        item.Folder.empty() ? common : PaletteFor(options, programDirectory, item.Folder);
    const auto [entry, added] = palettes.ByFile.try_emplace(file);
    if (added) {
      entry->second.File = file;
      LoadBatchPalette(entry->second, options.Command == "--export-tmx", file != common);
    }
    palettes.ByFolder[item.Folder] = &entry->second;
  }
  return palettes;
}

// The outputs of an export of many levels, each planned and refused before anything is read, and
// the work on one level, which is the single export's.
TBatchCommands::TWork ExportWork(const TOptions& options, std::vector<TBatchItem>& items,
                                 const TBatchPalettes& palettes) {
  const bool png = options.Command == "--export-png";
  TBatchOutputs outputs{options.OutputDir, png ? ".png" : ".tmx", options.Force, {}};
  for (const auto& [file, palette] : palettes.ByFile) {
    outputs.SharedInputs.push_back({"the palette", file});
  }
  if (const std::string problem = TBatchCommands::PlanOutputs(items, outputs); !problem.empty()) {
    throw EFailed(problem);
  }
  for (TBatchItem& item : items) {
    if (item.Refused.empty() && !palettes.Of(item).Problem.empty()) {
      item.Refused = item.Input + ": not drawn: " + palettes.Of(item).Problem;
    }
  }
  const TOutputWrite mode = options.Force ? TOutputWrite::Replace : TOutputWrite::CreateOnly;
  if (png) {
    return [&options, &palettes, mode](const TBatchItem& item) {
      WritePngOf(options, LoadLevel(item.Input), palettes.Of(item).Image, item.Output, mode);
      return std::string();
    };
  }
  return [&palettes, mode](const TBatchItem& item) {
    const TBatchPalettes::TPalette& palette = palettes.Of(item);
    WriteTmxOf(LoadLevel(item.Input), palette.Image, palette.File, item.Output, mode);
    return std::string();
  };
}

int RunBatch(const TOptions& options, const std::string& programDirectory, std::ostream& out,
             std::ostream& err) {
  std::vector<TBatchItem> items = TBatchCommands::Expand(options.Files);
  const bool info = options.Command == "--info";
  const TBatchPalettes palettes =
      info ? TBatchPalettes() : BatchPalettes(options, programDirectory, items);
  const TBatchCommands::TWork work =
      info ? [&options](const TBatchItem&
                            item) { return InfoOf(options, item.Input, QJsonDocument::Compact); }
           : ExportWork(options, items, palettes);
  // Blocks of text apart by a blank line; JSON objects a line each.
  const std::string between = info && !options.Json ? "\n" : "";
  const TBatchProgress progress =
      &err == &std::cerr ? TBatchCommands::ProgressOnStandardError() : TBatchProgress{};
  return TBatchCommands::Run(items, work, between, progress, out, err) == 0 ? TCommandLine::Success
                                                                            : TCommandLine::Failed;
}

// The command's exit code when it ran to its end.
int RunCommand(const TOptions& options, const std::string& programDirectory, std::ostream& out) {
  if (options.Command == "--diff") {
    return Diff(options, programDirectory, out);
  }
  if (options.Command == "--merge") {
    return Merge(options, programDirectory, out);
  }
  if (options.Command == "--help") {
    out << TCommandLine::Help();
  } else if (options.Command == "--version") {
    out << "mapwright " MAPWRIGHT_VERSION "\n";
  } else if (options.Command == "--export-png") {
    ExportPng(options, programDirectory);
  } else if (options.Command == "--export-tmx") {
    ExportTmx(options, programDirectory);
  } else if (options.Command == "--import-tmx") {
    ImportTmx(options);
  } else if (options.Command == "--dump") {
    Dump(options, out);
  } else {
    Info(options, out);
  }
  return TCommandLine::Success;
}

// For the commands whose exit code 1 tells a result, as diff(1)'s does, a failure is 2.
int FailureExit(const std::vector<std::string>& arguments) {
  const bool resultInExit =
      !arguments.empty() && (arguments[0] == "--diff" || arguments[0] == "--merge");
  return resultInExit ? TCommandLine::Trouble : TCommandLine::Failed;
}

}  // namespace

namespace {

// The options the window takes, each with a value.
bool IsWindowOption(const std::string& argument) {
  const std::string name = argument.substr(0, argument.find('='));
  return name == "--palette" || name == "--library";
}

}  // namespace

bool TCommandLine::IsCommand(const std::vector<std::string>& arguments) {
  return !arguments.empty() && arguments[0].rfind("--", 0) == 0 && arguments[0] != "--" &&
         !IsWindowOption(arguments[0]);
}

std::vector<std::string> TCommandLine::WithoutQtOptions(const std::vector<std::string>& arguments) {
  // Those of the application object, its platform plugins (xcb's among them) and its styles.
  static const std::set<std::string> withValue = {"-platform",
                                                  "-platformpluginpath",
                                                  "-platformtheme",
                                                  "-plugin",
                                                  "-qwindowgeometry",
                                                  "-geometry",
                                                  "-qwindowtitle",
                                                  "-title",
                                                  "-qwindowicon",
                                                  "-icon",
                                                  "-session",
                                                  "-style",
                                                  "-stylesheet",
                                                  "-display",
                                                  "-name",
                                                  "-visual",
                                                  "-qmljsdebugger"};
  static const std::set<std::string> alone = {"-reverse", "-testability", "-widgetcount",
                                              "-sync",    "-nograb",      "-dograb"};
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string option = arguments[i];
    if (option.rfind("--", 0) == 0 && option.size() > 2) {
      option.erase(0, 1);  // Qt takes its options with two dashes too
    }
    const std::string name = option.substr(0, option.find('='));
    if (withValue.count(name) != 0 && name.size() < option.size()) {
      continue;  // -style=fusion
    }
    if (withValue.count(option) != 0 && i + 1 < arguments.size()) {
      ++i;
    } else if (alone.count(option) == 0) {
      rest.push_back(arguments[i]);
    }
  }
  return rest;
}

bool TCommandLine::EditorFile(const std::vector<std::string>& arguments, std::string& fileName,
                              std::ostream& err) {
  TEditorArguments result;
  fileName.clear();
  if (!EditorArguments(arguments, result, err)) {
    return false;
  }
  fileName = result.File;
  return true;
}

bool TCommandLine::EditorArguments(const std::vector<std::string>& arguments,
                                   TEditorArguments& result, std::ostream& err) {
  result = {};
  bool optionsEnded = false;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && IsWindowOption(argument)) {
      const std::size_t equals = argument.find('=');
      if (equals == std::string::npos && i + 1 == arguments.size()) {
        err << "mapwright: " << argument << " needs a value\n" << Usage();
        return false;
      }
      const std::string value =
          equals == std::string::npos ? arguments[++i] : argument.substr(equals + 1);
      (argument.rfind("--palette", 0) == 0 ? result.Palette : result.Library) = value;
    } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
      err << "mapwright: unknown option \"" << argument << "\"\n" << Usage();
      return false;
    } else {
      files.push_back(argument);
    }
  }
  if (files.size() > 1) {
    err << "mapwright: the editor opens one file, not " << files.size() << "\n" << Usage();
    return false;
  }
  if (!files.empty()) {
    result.File = files[0];
  }
  return true;
}

int TCommandLine::Run(const std::vector<std::string>& arguments,
                      const std::string& programDirectory, std::ostream& out, std::ostream& err) {
  try {
    if (arguments.empty()) {
      throw EUsage("no command");
    }
    // A file size limit then fails the write ("File too large"), which removes its temporary
    // file, instead of killing the program half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    const TOptions options = ParseArguments(arguments);
    if (IsBatch(options)) {
      return RunBatch(options, programDirectory, out, err);
    }
    // Written in one go at the end, so that errno tells why the output failed.
    std::ostringstream text;
    const int exitCode = RunCommand(options, programDirectory, text);
    errno = 0;
    out << text.str() << std::flush;
    if (!out) {
      const int error = errno;
      err << "mapwright: cannot write the output: "
          << (error != 0 ? std::strerror(error) : "write error") << "\n";
      return FailureExit(arguments);
    }
    return exitCode;
  } catch (const EUsage& error) {
    err << "mapwright: " << error.what() << "\n" << Usage();
    return BadUsage;
  } catch (const std::exception& error) {
    err << "mapwright: " << error.what() << "\n";
    return FailureExit(arguments);
  }
}

std::string TCommandLine::ProgramFolder() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) {
    return "./";
  }
  const std::string program(path, static_cast<std::size_t>(length));
  return program.substr(0, program.rfind('/') + 1);
}

std::string TCommandLine::Usage() {
  return "usage: mapwright [--palette BMP] [--library VT0] [FILE | FOLDER]\n"
         "       mapwright [--help | --version | --export-png LEVEL OUT.png [options] |\n"
         "                 --export-tmx LEVEL OUT.tmx [--palette BMP] |\n"
         "                 (--export-png | --export-tmx) LEVEL... --output-dir DIR [--force]\n"
         "                 [options] | --import-tmx MAP.tmx OUT.vt1 |\n"
         "                 --info LEVEL... [--json] [--lenient] |\n"
         "                 --diff A B [--json] [--png OUT.png] [--palette BMP] | --dump LEVEL |\n"
         "                 --merge BASE OURS THEIRS -o OUT [--path NAME] [--conflicts-png "
         "OUT.png]\n"
         "                 [--palette BMP]]\n";
}

std::string TCommandLine::Help() {
  return "mapwright " MAPWRIGHT_VERSION
         " - level editor.\n"
         "\n"
         "  mapwright [FILE]             opens the editor, with the world file FILE in its\n"
         "                               editor view (\"--\" before a name that starts with -)\n"
         "  mapwright FOLDER             opens the editor on a game's folder: its own\n"
         "                               tilepalette.bmp and library.vt0 when it has them\n"
         "      --palette BMP            the tile palette, before the folder's and the user's\n"
         "      --library VT0            the library, before the folder's and the user's\n"
         "\n"
         "Commands (no window, no display needed):\n"
         "  --export-png LEVEL OUT.png   the level as the editor draws it, 2048 x 1440 pixels\n"
         "      --grid                   with grid lines\n"
         "      --grid-color 0xRRGGBB    grid lines in this colour (implies --grid; default "
         "0x808080)\n"
         "      --scale N                every pixel N x N times, N from 1 to 8\n"
         "      --palette BMP            the tile palette (default: your own in\n"
         "                               $XDG_DATA_HOME/mapwright/, else the program's)\n"
         "  --export-tmx LEVEL OUT.tmx   the level as a Tiled map; its tileset image is the "
         "palette\n"
         "      --palette BMP            the palette the map names (default as above)\n"
         "  --import-tmx MAP.tmx OUT.vt1 a Tiled map as a level; cells kept as exported keep "
         "their\n"
         "                               exact codes\n"
         "  --info LEVEL                 cells of each kind, the codes and the objects' cells\n"
         "      --json                   the same as JSON\n"
         "      --lenient                a file longer than a level: its first 23040 bytes\n"
         "  --diff A B                   each cell that differs, \"col,row: 0xAAAA -> 0xBBBB\",\n"
         "                               then how many differ, and how many only in their\n"
         "                               data bits; exit 0 equal, 1 different, 2 trouble\n"
         "      --json                   the same as JSON\n"
         "      --png OUT.png            B with the changed cells framed, the others dimmed\n"
         "      --palette BMP            the palette to draw with (default as above)\n"
         "  --dump LEVEL                 the codes as text, a row a line (a git textconv)\n"
         "  --merge BASE OURS THEIRS     merges cell by cell: a cell changed on one side, or on\n"
         "                               both to one code, takes that code; changed on both to\n"
         "                               different codes it is a conflict and keeps ours;\n"
         "                               exit 0 merged, 1 conflicts, 2 trouble (nothing written)\n"
         "      -o OUT                   the merged level (needed; -o OURS merges into ours,\n"
         "                               as a git merge driver: --merge %O %A %B -o %A --path %P)\n"
         "      --path NAME              the level's own name when OUT is a temporary file: the\n"
         "                               conflicts go beside it, in NAME.conflicts (default\n"
         "                               OUT.conflicts)\n"
         "      --conflicts-png OUT.png  the merged level with its conflicts framed\n"
         "      --palette BMP            the palette to draw with (default as above)\n"
         "  --help                       this text\n"
         "  --version                    the program's version\n"
         "\n"
         "Many levels at once (a LEVEL may be a folder: its world files, in natural order):\n"
         "  --export-png LEVEL... --output-dir DIR [--force] [options as above]\n"
         "  --export-tmx LEVEL... --output-dir DIR [--force] [--palette BMP]\n"
         "                               each level's picture or map in DIR, named as the\n"
         "                               level with .png or .tmx; a folder's levels are\n"
         "                               drawn with its own tilepalette.bmp, if it has one\n"
         "      --force                  replaces outputs that exist (else each is refused)\n"
         "  --info LEVEL... [--json] [--lenient]\n"
         "                               a block of text a level, or a JSON object a line\n"
         "A level that fails is named and the others go on; the exit code is then 1, after\n"
         "\"N of M done\". On a terminal, a run longer than a second shows how far it is.\n"
         "\n"
         "Options may also be written --name=value; \"--\" ends the options.\n"
         "Exit codes: 0 success, 1 the command failed, 2 bad usage (--diff and --merge as\n"
         "above). An output file is written whole or not at all.\n";
}
