// Levels in a real git repository, with the program configured as the README says: as the merge
// driver of levels, and as the textconv that `git diff` shows them with. git runs with a home of
// its own and without the system's configuration, so that nothing of the machine's leaks in.
#include "level/TlevelDiffU.h"
#include "level/Tlevelu.h"

#include <gtest/gtest.h>

#include "LevelDiffModel.h"
#include "ProgramRun.h"
#include "TempDir.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string Program = MAPWRIGHT_PROGRAM;
const std::string LevelName = "maps/level.vt1";

// Builds one row as the text that the diff tests look for in git's output: each code without the
// first two characters of its ModelHex form, with single spaces between codes and none at the end.
// The tests match it literally, so the program's --dump must print rows in exactly this layout.
std::string DumpLine(const TRawLevel& level, int row) {
  std::string line;
  for (int col = 0; col < LevelWidth; ++col) {
    line += ModelHex(level.GetCell(col, row)).substr(2) + (col + 1 < LevelWidth ? " " : "");
  }
  return line;
}

// Each test gets a fresh repository whose main branch holds Base in one commit. Tests derive their
// levels from Base, so a cell they leave alone counts as unchanged on either side of a merge.
class LevelsInGit : public testing::Test {
 protected:
  void SetUp() override {
    Git = FindOnPath("git");
    if (Git.empty()) {
      // The skip returns from SetUp, and googletest then doesn't run the test body, so no test
      // runs with an empty Git.
      GTEST_SKIP() << "needs git on PATH (the package git)";
    }
    fs::create_directories(Scratch);
    fs::create_directories(Dir.Path() / "home");
    fs::create_directories(Repo / "maps");
    // An inherited GIT_DIR, GIT_WORK_TREE or GIT_INDEX_FILE, as when the tests run from a git
    // hook, would override -C and point the commands at another repository. The C locale keeps
    // git's messages in the English that the conflict test searches for.
    Environment = {{"HOME", Dir.File("home")},
                   {"XDG_CONFIG_HOME", Dir.File("home/.config")},
                   {"GIT_CONFIG_NOSYSTEM", "1"},
                   {"GIT_DIR", std::nullopt},
                   {"GIT_WORK_TREE", std::nullopt},
                   {"GIT_INDEX_FILE", std::nullopt},
                   {"LANG", "C"},
                   {"LC_ALL", "C"},
                   {"DISPLAY", std::nullopt},
                   {"WAYLAND_DISPLAY", std::nullopt}};
    GitOk({"init", "-q", "-b", "main"});
    GitOk({"config", "user.name", "Level Designer"});
    GitOk({"config", "user.email", "designer@example.org"});
    // Git hands this command to a shell, so the single quotes keep a program path with spaces in
    // one piece.
    GitOk({"config", "diff.mapwright.textconv", "'" + Program + "' --dump"});
    GitOk({"config", "merge.mapwright.name", "MAPWRIGHT levels, cell by cell"});
    // Git takes the merged file from %A, hence -o %A, and reads a non-zero exit as a conflict. %O,
    // %A and %B are temporary files; %P is the level's real path, beside which the sidecar is
    // expected.
    GitOk(
        {"config", "merge.mapwright.driver", "'" + Program + "' --merge %O %A %B -o %A --path %P"});
    // A pattern without a slash matches at any depth, so it covers maps/level.vt1.
    const std::string attributes = "*.vt[0-3] diff=mapwright merge=mapwright\n";
    WriteBytes((Repo / ".gitattributes").string(), {attributes.begin(), attributes.end()});
    Base = TThreeLevels(99).Base;
    Commit(Base, "base");
  }

  TProgramResult RunGit(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {Git, "-C", Repo.string()});
    return RunProgram(arguments, Environment, Scratch);
  }
  // For commands that must succeed. It uses EXPECT because googletest's ASSERT needs a void
  // function, so a failed command is reported and the test goes on.
  std::string GitOk(const std::vector<std::string>& arguments) {
    const TProgramResult run = RunGit(arguments);
    EXPECT_EQ(run.Exit, 0) << arguments[0] << ": " << run.Err;
    return run.Out;
  }

  void Commit(const TRawLevel& level, const std::string& message) {
    ASSERT_TRUE(TRawLevel(level).Save((Repo / LevelName).string()));
    GitOk({"add", "-A"});
    GitOk({"commit", "-q", "-m", message});
  }

  // Branch `name` from main with `level`, then main with `ours`; then main merges the branch.
  TProgramResult MergeBranches(const TRawLevel& ours, const TRawLevel& theirs) {
    // Both branches start from the base commit and each gains its own, so git can't fast-forward
    // and has to run the driver. Both levels must differ from Base, or their commit fails with
    // nothing to commit.
    GitOk({"checkout", "-q", "-b", "theirs"});
    Commit(theirs, "their change");
    GitOk({"checkout", "-q", "main"});
    Commit(ours, "our change");
    return RunGit({"merge", "--no-edit", "theirs"});
  }

  TRawLevel LevelInTree() const {
    TRawLevel level;
    EXPECT_TRUE(level.Load((Repo / LevelName).string()));
    return level;
  }

  TTempDir Dir;
  // Repo and Scratch are initialised from Dir, so Dir must stay declared before them.
  fs::path Repo = Dir.Path() / "repo";
  fs::path Scratch = Dir.Path() / "scratch";
  std::string Git;
  TEnvironmentChanges Environment;
  TRawLevel Base;
};

TEST_F(LevelsInGit, EditsOfDifferentCellsMergeWithoutAConflict) {
  TRawLevel ours(Base), theirs(Base);
  ours.SetCell(1, 1, 0x0042);
  ours.SetCell(100, 80, 0x3007);
  theirs.SetCell(50, 40, 0x0123);
  // Flipping a bit guarantees a value other than Base's, whatever Base holds there.
  theirs.SetCell(1, 2, static_cast<std::int16_t>(Base.GetCell(1, 2) ^ 1));
  const TProgramResult merge = MergeBranches(ours, theirs);
  ASSERT_EQ(merge.Exit, 0) << merge.Out << merge.Err;
  const TRawLevel merged = LevelInTree();
  TRawLevel expected(ours);
  expected.SetCell(50, 40, 0x0123);
  expected.SetCell(1, 2, theirs.GetCell(1, 2));
  EXPECT_TRUE(TLevelDiff::Compare(merged, expected).empty());
  EXPECT_EQ(GitOk({"status", "--porcelain"}), "");
  // The four commits are base, theirs, ours and the merge.
  EXPECT_EQ(GitOk({"rev-list", "--count", "HEAD"}), "4\n");
}

TEST_F(LevelsInGit, OneCellChangedDifferentlyConflictsAndTheSidecarNamesIt) {
  TRawLevel ours(Base), theirs(Base);
  ours.SetCell(7, 9, 0x0011);
  theirs.SetCell(7, 9, 0x0022);
  theirs.SetCell(8, 9, 0x0033);  // theirs alone: merged
  const TProgramResult merge = MergeBranches(ours, theirs);
  EXPECT_NE(merge.Exit, 0);
  EXPECT_NE(merge.Out.find("CONFLICT (content): Merge conflict in " + LevelName), std::string::npos)
      << merge.Out;
  EXPECT_EQ(GitOk({"status", "--porcelain", "--untracked-files=all"}),
            "UU " + LevelName + "\n?? " + LevelName + ".conflicts\n");
  const TRawLevel merged = LevelInTree();
  // A conflicting cell keeps our value in the merged level; the sidecar holds all three.
  EXPECT_EQ(merged.GetCell(7, 9), 0x0011);
  EXPECT_EQ(merged.GetCell(8, 9), 0x0033);
  std::vector<TMergeConflict> conflicts;
  std::string error;
  ASSERT_TRUE(TMergeSidecar::Read((Repo / (LevelName + ".conflicts")).string(), conflicts, error))
      << error;
  const std::vector<TMergeConflict> expected = {{7, 9, Base.GetCell(7, 9), 0x0011, 0x0022}};
  EXPECT_EQ(conflicts, expected);
}

TEST_F(LevelsInGit, GitDiffShowsTheChangedRows) {
  TRawLevel changed(Base);
  changed.SetCell(3, 7, static_cast<std::int16_t>(Base.GetCell(3, 7) ^ 0x0100));
  changed.SetCell(127, 60, static_cast<std::int16_t>(Base.GetCell(127, 60) ^ 0x0001));
  ASSERT_TRUE(changed.Save((Repo / LevelName).string()));
  const std::string diff = GitOk({"diff", "--no-color", "-U0"});
  const std::string expected =
      std::string("-") + DumpLine(Base, 7) + "\n+" + DumpLine(changed, 7) + "\n";
  EXPECT_NE(diff.find("@@ -8 +8 @@\n" + expected), std::string::npos) << diff;
  // The hunk header may carry a line of context after the numbers.
  EXPECT_NE(diff.find("@@ -61 +61 @@"), std::string::npos) << diff;
  EXPECT_NE(diff.find("\n-" + DumpLine(Base, 60) + "\n+" + DumpLine(changed, 60) + "\n"),
            std::string::npos)
      << diff;
  // Four header lines, then three for each of the two hunks: 4 + 2 * 3 = 10.
  EXPECT_EQ(std::count(diff.begin(), diff.end(), '\n'), 10) << diff;
  EXPECT_EQ(diff.find("Binary files"), std::string::npos);
  Commit(changed, "two cells");
  const std::string log = GitOk({"log", "-p", "--no-color", "-U0", "-1"});
  EXPECT_NE(log.find(expected), std::string::npos) << log;
}

}  // namespace
