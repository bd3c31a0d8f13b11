// The program's commands that run without a window: pictures and Tiled maps of a level, a map
// back into a level, a summary, and the comparison, text form and merge of levels for git. They run
// before any application object exists, so they work on a machine without a display.
#pragma once

#include <ostream>
#include <string>
#include <vector>

class TCommandLine {
 public:
  // Exit codes.
  static constexpr int Success = 0;
  static constexpr int Failed = 1;
  static constexpr int BadUsage = 2;
  // Those of --diff and --merge, as diff(1)'s: the levels differ or the merge has conflicts;
  // anything that stops the command (bad usage too) is Trouble.
  static constexpr int Different = 1;
  static constexpr int Trouble = 2;

  // True when the arguments (without the program name) are for the command line and not for the
  // editor: the first of them starts with "--" and is not "--" alone nor one of the window's
  // options. Qt's own options have a single dash.
  static bool IsCommand(const std::vector<std::string>& arguments);

  // The editor's own arguments, those Qt has not taken: at most one world file, "--" before it
  // when its name starts with a dash. True with `fileName` (empty for none); false, with the
  // reason and the usage on `err`, for anything else.
  // The arguments without those that the application object takes for itself (Qt's own options,
  // "-platform offscreen", "-style=fusion", ...), so that the editor's arguments can be checked
  // before it exists: it needs a display.
  static std::vector<std::string> WithoutQtOptions(const std::vector<std::string>& arguments);

  static bool EditorFile(const std::vector<std::string>& arguments, std::string& fileName,
                         std::ostream& err);

  // What the window is started with: a world file or a game folder, and the palette and library
  // to use instead of those the folder or the program has ("--palette BMP", "--library VT0",
  // also written --name=value).
  struct TEditorArguments {
    std::string File;
    std::string Palette;
    std::string Library;
  };
  // As EditorFile, with the window's options; false, with the reason and the usage on `err`.
  static bool EditorArguments(const std::vector<std::string>& arguments, TEditorArguments& result,
                              std::ostream& err);

  // Runs the command; results go to `out`, errors to `err`, each naming the file and the reason.
  // `programDirectory` is where the default palette lies.
  static int Run(const std::vector<std::string>& arguments, const std::string& programDirectory,
                 std::ostream& out, std::ostream& err);

  // The folder of the running program file, with a trailing slash; needs no application object.
  static std::string ProgramFolder();

  static std::string Usage();
  static std::string Help();
};
