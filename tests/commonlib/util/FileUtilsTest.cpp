// File utilities on real folders under a unique temporary folder (drive Z: is the host root).
#include <gtest/gtest.h>

#include <windows.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <fstream>

#include "tests/support/core/CapturedLog.h"
#include "tests/support/core/InstantPause.h"
#include "tests/support/TempFolder.h"
#include "commonlib/util/FileUtils.h"
#include "commonlib/util/StringUtils.h"

namespace {

using namespace FileUtils;

TEST(FileUtilsTest, PathTexts) {
  // Slashes become backslashes, runs of separators collapse to one, and a trailing separator is
  // dropped.
  EXPECT_EQ(NormalizePath(L"C://x//y/"), L"C:\\x\\y");
  EXPECT_EQ(NormalizePath(L"C:\\\\\\a"), L"C:\\a");
  EXPECT_EQ(NormalizePath(L""), L"");
  EXPECT_EQ(GetParentDir(L"C:\\a\\b.txt"), L"C:\\a");
  EXPECT_EQ(GetParentDir(L"b.txt"), L"");
  // A trailing separator is ignored, so the parent of a/b/ is a.
  EXPECT_EQ(GetParentDir(L"C:/a/b/"), L"C:\\a");
  EXPECT_EQ(GetFileName(L"C:\\a\\b.txt"), L"b.txt");
  EXPECT_EQ(GetFileName(L"b.txt"), L"b.txt");
  EXPECT_EQ(GetAfterLast(L"a.b.c", L"."), L"c");
  EXPECT_EQ(GetAfterLast(L"abc", L"."), L"");
  // Text that ends with the separator yields an empty remainder.
  EXPECT_EQ(GetAfterLast(L"a::b::", L"::"), L"");
}

// A folder is kept in one form, however it was written; a name inside it gets one separator.
TEST(FileUtilsTest, CanonicalFolderAndPathInFolder) {
  const struct {
    const wchar_t* written;
    const wchar_t* canonical;
  } cases[] = {
      {L"D:\\Games\\jf", L"D:\\Games\\jf"},   {L"D:\\Games\\jf\\", L"D:\\Games\\jf"},
      {L"D:/Games/jf/", L"D:\\Games\\jf"},     {L"D:\\\\Games//jf\\\\", L"D:\\Games\\jf"},
      {L"D:\\", L"D:\\"},                      {L"D:/", L"D:\\"},
      {L"D:", L"D:\\"},                        {L"D:\\\\", L"D:\\"},
      {L"\\\\server\\share\\", L"\\\\server\\share"}, {L"", L""},
      {L"jf\\", L"jf"},
      // "." and ".." are resolved, never above a root.
      {L"D:\\games\\.\\jf", L"D:\\games\\jf"},  {L"D:\\games\\..\\games\\jf", L"D:\\games\\jf"},
      {L"D:\\games\\jf\\..", L"D:\\games"},    {L"D:\\jf\\..\\", L"D:\\"},
      {L"D:\\..\\..\\jf\\.", L"D:\\jf"},      {L"D:jf", L"D:\\jf"},
      {L"\\\\server\\share\\..\\x", L"\\\\server\\share\\x"}, {L".\\jf", L"jf"},
      {L"a\\..\\..\\b", L"..\\b"},             {L"...\\ ..", L"...\\ .."},
      {L"a\\..\\D:x", L".\\D:x"},  // a piece that reads as a drive stays a piece
      // A device path before a drive names that drive's folder; other devices keep their prefix.
      {L"\\\\.\\D:\\games", L"D:\\games"},  {L"\\\\?\\d:/games\\..\\", L"d:\\"},
      {L"\\\\.\\D:", L"D:\\"},                {L"\\\\?\\UNC\\server\\share\\x", L"\\\\server\\share\\x"},
      {L"\\\\.\\pipe\\..\\x", L"\\\\.\\pipe\\x"}, {L"\\\\.", L"\\\\.\\"},
  };
  for (const auto& k : cases) {
    // On failure the message shows the written form, converted to UTF-8.
    EXPECT_EQ(CanonicalFolder(k.written), k.canonical) << StringUtils::WideToUtf8(k.written);
    // Each canonical form maps to itself, so canonicalising twice changes nothing.
    EXPECT_EQ(CanonicalFolder(k.canonical), k.canonical);
  }
  EXPECT_EQ(PathInFolder(L"D:\\", L"vrinstaller.exe"), L"D:\\vrinstaller.exe");
  EXPECT_EQ(PathInFolder(L"D:\\jf", L"vrinstaller.exe"), L"D:\\jf\\vrinstaller.exe");
  // An empty folder yields the bare name, with no separator and no root.
  EXPECT_EQ(PathInFolder(L"", L"jf"), L"jf");  // in the relative folder, not at a root
}

// One folder is one folder by the file system's own identity, however it is written; a
// different case is a different folder here, and a folder that is not there is no one's.
TEST(FileUtilsTest, SameFolderByIdentity) {
  TempFolder temp;
  ASSERT_TRUE(CreateDirectoryTree(temp.Win(L"games\\jf")));
  // Both spellings can be created because the folders live on the host file system under Z:, which
  // treats them as different folders.
  ASSERT_TRUE(CreateDirectoryTree(temp.Win(L"GAMES\\JF")));
  temp.Write("games/file", "x");
  const std::wstring jf = temp.Win(L"games\\jf");
  EXPECT_TRUE(IsSameFolder(jf, temp.Win(L"games\\.\\jf\\")));
  EXPECT_TRUE(IsSameFolder(jf, temp.Win(L"games\\..\\games/jf")));
  EXPECT_FALSE(IsSameFolder(jf, temp.Win(L"GAMES\\JF")));
  EXPECT_FALSE(IsSameFolder(jf, temp.Win(L"games")));
  // A folder that does not exist is not the same folder even as itself.
  EXPECT_FALSE(IsSameFolder(temp.Win(L"games\\none"), temp.Win(L"games\\none")));
  // A file is never taken as a folder, even when compared with itself.
  EXPECT_FALSE(IsSameFolder(temp.Win(L"games\\file"), temp.Win(L"games\\file")));
  FileIdentity a, b;
  ASSERT_TRUE(GetFileIdentity(temp.Win(L"games\\file"), a));
  ASSERT_TRUE(GetFileIdentity(temp.Win(L"games\\.\\file"), b));
  // The identities of one file match when it is reached through ".".
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(GetFileIdentity(temp.Win(L"games\\none"), b));
}

struct PathCase {
  const wchar_t* path;
  bool valid;
};

class ValidPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(ValidPathTest, DriveLetterAndNoForbiddenCharacter) {
  // The parameter's path is streamed on failure to name the failing case.
  EXPECT_EQ(IsValidPath(GetParam().path), GetParam().valid) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(FileUtilsTest, ValidPathTest, ::testing::Values(
    PathCase{L"D:\\Games\\JF", true},
    PathCase{L"d:", true},
    PathCase{L"1:\\x", false},
    PathCase{L"DD:\\x", false},
    PathCase{L"\\\\server\\share", false},
    PathCase{L"C:\\a*b", false},
    PathCase{L"C:\\a:b", false},
    PathCase{L"C:\\a/b", false},
    PathCase{L"", false}));

TEST(FileUtilsTest, PathTests) {
  EXPECT_TRUE(IsAbsolutePath(L"C:\\x"));
  EXPECT_TRUE(IsAbsolutePath(L"\\\\srv\\x"));
  EXPECT_FALSE(IsAbsolutePath(L"x\\y"));
  // Z: is the host root, so the drive exists even though the path inside it does not.
  EXPECT_TRUE(IsDriveExist(L"Z:\\nothing\\here"));
}

TEST(FileUtilsTest, CreateTreeAndFiles) {
  TempFolder temp;
  EXPECT_TRUE(CreateDirectoryTree(temp.Win(L"a\\b/c")));
  EXPECT_TRUE(temp.Exists("a/b/c"));
  // A tree that is already all there still counts as created.
  EXPECT_TRUE(CreateDirectoryTree(temp.Win(L"a\\b\\c\\")));  // all there already
  EXPECT_FALSE(CreateDirectoryTree(L""));
  // Relative paths and server shares are refused.
  EXPECT_FALSE(CreateDirectoryTree(L"relative\\x"));
  EXPECT_FALSE(CreateDirectoryTree(L"\\\\server\\share\\x"));

  // Missing parent folders are created along the way.
  EXPECT_TRUE(CreateEmptyFile(temp.Win(L"n\\m\\empty.dat")));
  EXPECT_TRUE(temp.Exists("n/m/empty.dat"));
  temp.Write("full.dat", "content");
  // An existing file is truncated to empty.
  EXPECT_TRUE(CreateEmptyFile(temp.Win(L"full.dat")));
  EXPECT_EQ(temp.Read("full.dat"), "");

  EXPECT_TRUE(CreateUnicodeFile(temp.Win(L"u.ini")));
  // The new file holds only the UTF-16 little-endian byte order mark.
  EXPECT_EQ(temp.Read("u.ini"), "\xff\xfe");
  temp.Write("u.ini", "kept");
  // An existing file is left as it is and the call fails.
  EXPECT_FALSE(CreateUnicodeFile(temp.Win(L"u.ini")));
  EXPECT_EQ(temp.Read("u.ini"), "kept");
  // Unlike CreateEmptyFile, no missing parent folder is created.
  EXPECT_FALSE(CreateUnicodeFile(temp.Win(L"missing\\u.ini")));
}

TEST(FileUtilsTest, CreateTreeThroughAFileFailsAndLogs) {
  TempFolder temp;
  temp.Write("file", "x");
  std::vector<std::wstring> lines;
  {
    CapturedLog trace;
    // Creation stops at the first piece that is a file, and exactly one error line names that
    // piece with its GetLastError code.
    EXPECT_FALSE(CreateDirectoryTree(temp.Win(L"file\\sub\\deeper")));
    lines = trace.Lines();
  }
  ASSERT_EQ(lines.size(), 1u);
  const std::wstring expected = L"CreateDirByJf:" + temp.Win(L"file") + L" GetLastError ";
  EXPECT_NE(lines[0].find(expected), std::wstring::npos);
  EXPECT_EQ(lines[0].substr(0, 6), L"[ERRO]");
}

TEST(FileUtilsTest, DeleteAndMoveWithRetries) {
  TempFolder temp;
  // An absent file counts as deleted.
  EXPECT_TRUE(DeleteFileRetry(temp.Win(L"absent"), 3));  // nothing to delete: no attempt, no sleep
  temp.Write("f", "1");
  EXPECT_TRUE(DeleteFileRetry(temp.Win(L"f"), -5));  // a negative count still makes one attempt
  EXPECT_FALSE(temp.Exists("f"));

  // A folder cannot be deleted as a file: every attempt fails.
  ASSERT_TRUE(CreateDirectoryTree(temp.Win(L"dir")));
  // No retry, no pause.
  InstantPause pauses;
  // With a count of 0 there is one attempt and no pause.
  EXPECT_FALSE(DeleteFileRetry(temp.Win(L"dir"), 0));
  EXPECT_EQ(0u, InstantPause::Total());
  EXPECT_FALSE(DeleteFileRetry(temp.Win(L"dir"), 1));
  // A count of 1 adds a retry, and the pauses it takes sum to the total checked here.
  EXPECT_EQ(1u + 101u, InstantPause::Total());

  temp.Write("src", "new");
  temp.Write("dst", "old");
  // The move replaces an existing destination.
  EXPECT_TRUE(MoveFileRetry(temp.Win(L"src"), temp.Win(L"dst"), 2));
  EXPECT_EQ(temp.Read("dst"), "new");
  EXPECT_FALSE(temp.Exists("src"));
  // Once the source is gone, the move fails.
  EXPECT_FALSE(MoveFileRetry(temp.Win(L"src"), temp.Win(L"dst"), 2));
}

TEST(FileUtilsTest, DeleteTreeWithReadOnlyFiles) {
  TempFolder temp;
  ASSERT_TRUE(CreateDirectoryTree(temp.Win(L"t\\a\\b")));
  ASSERT_TRUE(CreateDirectoryTree(temp.Win(L"t\\empty")));
  temp.Write("t/x.txt", "x");
  temp.Write("t/a/b/y.txt", "y");
  temp.Write("t/a/ro.txt", "r");
  // A read-only file inside the tree does not stop its deletion.
  ASSERT_TRUE(SetFileAttributesW(temp.Win(L"t\\a\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(DeleteDirectoryTree(temp.Win(L"t")));
  EXPECT_FALSE(temp.Exists("t"));
  // A tree that is already gone counts as deleted.
  EXPECT_TRUE(DeleteDirectoryTree(temp.Win(L"t")));  // already gone

  temp.Write("ro", "r");
  ASSERT_TRUE(SetFileAttributesW(temp.Win(L"ro").c_str(), FILE_ATTRIBUTE_READONLY));
  ClearReadOnly(temp.Win(L"ro"));
  EXPECT_EQ(GetFileAttributesW(temp.Win(L"ro").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  ClearReadOnly(temp.Win(L"absent"));  // nothing happens
}

TEST(FileUtilsTest, DeleteTreeRemovesLinksWithoutWalkingThem) {
  TempFolder temp;
  ASSERT_TRUE(CreateDirectoryTree(temp.Win(L"outside")));
  ASSERT_TRUE(CreateDirectoryTree(temp.Win(L"tree\\sub")));
  temp.Write("outside/keep.txt", "k");
  temp.Write("tree/sub/gone.txt", "g");
  // symlink is called on the host paths, so the links exist as seen from the Windows side.
  ASSERT_EQ(symlink(temp.Host("outside").c_str(), temp.Host("tree/link").c_str()), 0);
  ASSERT_EQ(symlink(temp.Host("outside/keep.txt").c_str(), temp.Host("tree/filelink").c_str()), 0);
  // Links inside the tree are removed without being followed, so the outside folder keeps its
  // file.
  EXPECT_TRUE(DeleteDirectoryTree(temp.Win(L"tree")));
  EXPECT_FALSE(temp.Exists("tree"));
  EXPECT_EQ(temp.Read("outside/keep.txt"), "k");
  // A link given as the tree itself is removed as well, its target left whole.
  ASSERT_EQ(symlink(temp.Host("outside").c_str(), temp.Host("top").c_str()), 0);
  EXPECT_TRUE(DeleteDirectoryTree(temp.Win(L"top")));
  EXPECT_FALSE(temp.Exists("top"));
  EXPECT_EQ(temp.Read("outside/keep.txt"), "k");
}

TEST(FileUtilsTest, SizesTimesAndExistence) {
  TempFolder temp;
  temp.Write("s.bin", std::string(1234, 'x'));
  EXPECT_EQ(GetFileSize(temp.Win(L"s.bin")), 1234u);
  // A missing file reports all bits set, the largest uint64_t value.
  EXPECT_EQ(GetFileSize(temp.Win(L"none.bin")), static_cast<uint64_t>(-1));
  EXPECT_TRUE(IsFileExist(temp.Win(L"s.bin")));
  // Win() with no argument is the temporary folder itself, and a folder counts as existing.
  EXPECT_TRUE(IsFileExist(temp.Win()));
  EXPECT_FALSE(IsFileExist(temp.Win(L"none.bin")));

  // Access and modify times are both set, in seconds since the epoch.
  struct utimbuf times = {1500000000, 1500000000};
  ASSERT_EQ(utime(temp.Host("s.bin").c_str(), &times), 0);
  uint64_t seconds = 0;
  EXPECT_TRUE(GetFileModifyTime(temp.Win(L"s.bin"), seconds));
  EXPECT_EQ(seconds, 1500000000u);
  EXPECT_FALSE(GetFileModifyTime(temp.Win(L"none.bin"), seconds));
}

TEST(FileUtilsTest, ModifyTimeOfARelativePathIsBelowTheProgramFolder) {
  char name[64];
  // The process id in the name keeps concurrent runs from sharing one file.
  snprintf(name, sizeof name, "jf_mtime_%d.tmp", static_cast<int>(getpid()));
  std::string host = std::string(JF_TEST_BIN_DIR) + "/" + name;
  std::ofstream(host) << "t";
  struct utimbuf times = {1400000000, 1400000000};
  ASSERT_EQ(utime(host.c_str(), &times), 0);
  uint64_t seconds = 0;
  // The name is ASCII, so widening each byte gives the same relative path.
  std::wstring relative(name, name + strlen(name));
  bool found = GetFileModifyTime(relative, seconds);
  // The file is removed before the checks so it is gone even if they fail.
  remove(host.c_str());
  EXPECT_TRUE(found);
  EXPECT_EQ(seconds, 1400000000u);
}

TEST(FileUtilsTest, DirWritableProbesTheNearestExistingFolder) {
  TempFolder temp;
  // The path does not exist, so the probe goes to the nearest existing folder and creates nothing
  // on the way.
  EXPECT_TRUE(IsDirWritable(temp.Win(L"not\\yet\\there")));
  EXPECT_FALSE(temp.Exists("not"));
  // A file that happens to bear the probe's name is never truncated or deleted.
  long now = static_cast<long>(time(nullptr));
  // Names for this second and the next two are all taken, which covers the clock ticking during
  // the call; the probe then refuses to write and reports false.
  for (long t = now; t <= now + 2; ++t) temp.Write("jftest_" + std::to_string(t) + ".vrjf", "mine");
  EXPECT_FALSE(IsDirWritable(temp.Win()));
  for (long t = now; t <= now + 2; ++t) EXPECT_EQ(temp.Read("jftest_" + std::to_string(t) + ".vrjf"), "mine");
  // No probe left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Host()),
                          std::filesystem::directory_iterator()), 3);
}

TEST(FileUtilsTest, DirBelowAFileIsNotWritable) {
  TempFolder temp;
  temp.Write("blocker", "a file");
  for (const wchar_t* folder : {L"blocker", L"blocker\\sub", L"blocker\\sub\\deeper"}) {
    // Every folder at or below a file is not writable.
    EXPECT_FALSE(IsDirWritable(temp.Win(folder)));
  }
  // The blocking file is left untouched.
  EXPECT_EQ(temp.Read("blocker"), "a file");
}

}  // namespace
