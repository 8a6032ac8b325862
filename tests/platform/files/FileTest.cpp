// Files on real folders: dispositions and share modes, reads and writes, names, listings,
// attributes, the runtime's wide calls, the environment, and Windows error numbers.
#include <gtest/gtest.h>
#include <io.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <functional>
#include <thread>
#include <vector>

#include "tests/platform/files/FileTestDrives.h"
#include <shlwapi.h>
#include <windows.h>
#include "platform/testing/hooks/teststate.h"

namespace {

using filetest::DriveFixture;

// Adds to the drive fixture a shorthand open and a whole-buffer write, and a way to run code in a
// child process whose drive sits on a tiny disk; the `c_`, `d_` and `root_` host folders and the
// `WriteHost`/`ReadHost`/`HostExists` helpers come from `DriveFixture`.
class FileTest : public DriveFixture {
 protected:
  // No security attributes, normal attributes and no template, so each test states only access,
  // sharing and disposition, and the last error stays as `CreateFileW` left it.
  HANDLE Open(const wchar_t* path, DWORD access, DWORD share, DWORD disposition) {
    return CreateFileW(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  // True only when `WriteFile` succeeds and every byte went out; a short write counts as failure,
  // so a test cannot mistake a partial write for a full one.
  bool Write(HANDLE h, const std::string& s) {
    DWORD n = 0;
    return WriteFile(h, s.data(), static_cast<DWORD>(s.size()), &n, nullptr) && n == s.size();
  }
  // Runs `body` in a child process that sees a 64 KiB file system at `folder`; the
  // child's exit code (the body's result), 77 when private mounts are not allowed here.
  static int OnSmallDisk(const std::string& folder, const std::function<int()>& body) {
    // An existing folder is fine: the mount covers whatever is there, and the parent's view of it
    // is untouched.
    mkdir(folder.c_str(), 0777);
    // The child gets a copy of the parent's state, so `body` may use the fixture's folders and
    // captured locals; only its exit code comes back.
    pid_t pid = fork();
    if (pid < 0) return -1;
    // In the child: `unshare(CLONE_NEWNS)` gives it a mount table of its own, and marking `/`
    // recursively private keeps the tmpfs mount from reaching the parent or the host. Any of the
    // three failing gives 77.
    if (pid == 0) {
      if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
        _exit(77);
      }
      // `_exit` leaves without running exit handlers or the test framework's teardown in the
      // child, and truncates the body's int to 0..255 as the exit status.
      _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal reads as -1, like a failed fork, so neither can pass as 0 or as
    // the skip code 77.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(FileTest, DispositionsGiveTheWindowsResultsAndCodes) {
  const wchar_t* f = L"C:\\data.bin";
  // Nothing has made `data.bin` yet, so the file itself is missing (file-not-found), while below a
  // missing folder gives path-not-found, for reads and creates alike.
  HANDLE h = Open(f, GENERIC_READ, 0, OPEN_EXISTING);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(Open(L"C:\\nodir\\data.bin", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(Open(L"C:\\nodir\\data.bin", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  // `CREATE_NEW` makes the 11-byte file that the next steps keep or truncate; a second
  // `CREATE_NEW` on it fails with `ERROR_FILE_EXISTS`.
  h = Open(f, GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(Write(h, "hello world"));
  CloseHandle(h);
  EXPECT_EQ(Open(f, GENERIC_WRITE, 0, CREATE_NEW), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));

  // `OPEN_ALWAYS` on an existing file succeeds and still sets `ERROR_ALREADY_EXISTS`, keeping all
  // 11 bytes of "hello world".
  h = Open(f, GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(GetFileSize(h, nullptr), 11u);  // kept
  CloseHandle(h);

  // `CREATE_ALWAYS` also reports `ERROR_ALREADY_EXISTS` on success, but cuts the file to 0 bytes.
  h = Open(f, GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(GetFileSize(h, nullptr), 0u);  // truncated
  CloseHandle(h);

  // On a file that did not exist, `OPEN_ALWAYS` creates it and leaves the last error at
  // `ERROR_SUCCESS`.
  h = Open(L"C:\\fresh.bin", GENERIC_WRITE, 0, OPEN_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  CloseHandle(h);

  // `TRUNCATE_EXISTING` needs write access; asked with read access only, it is refused as an
  // invalid parameter, so the file is not touched.
  EXPECT_EQ(Open(f, GENERIC_READ, 0, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(Open(L"C:\\", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);  // a folder
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // A folder opens only with `FILE_FLAG_BACKUP_SEMANTICS`; without it the open above fails with
  // access denied.
  h = CreateFileW(L"C:\\", 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);

  // A file in place of a folder.
  EXPECT_EQ(Open(L"C:\\data.bin\\inner", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FileTest, ShareModesDecideWhetherASecondOpenSucceeds) {
  const wchar_t* f = L"C:\\shared.bin";
  // Handle `a` writes and shares only reading, so a later open may read but not write or delete.
  HANDLE a = Open(f, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS);
  ASSERT_NE(a, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(Write(a, "keep"));
  HANDLE b = Open(f, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  EXPECT_NE(b, INVALID_HANDLE_VALUE);
  // Refused because `a` did not grant `FILE_SHARE_WRITE`, even though this open shares everything
  // itself.
  EXPECT_EQ(Open(f, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  // A refused CREATE_ALWAYS must not have truncated the file.
  EXPECT_EQ(Open(f, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  // Still 4 bytes ("keep"): the refused open checked sharing before any truncation.
  EXPECT_EQ(GetFileSize(a, nullptr), 4u);
  // Deleting needs `FILE_SHARE_DELETE` from every open handle, which `a` did not give.
  EXPECT_FALSE(DeleteFileW(f));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(a);
  CloseHandle(b);
  // With both handles closed, an exclusive write open succeeds, and afterwards the delete does
  // too.
  HANDLE c = Open(f, GENERIC_WRITE, 0, OPEN_EXISTING);
  EXPECT_NE(c, INVALID_HANDLE_VALUE);
  CloseHandle(c);
  EXPECT_TRUE(DeleteFileW(f));
}

TEST_F(FileTest, ReadWriteSeekAndSizeOnAHandle) {
  HANDLE h = Open(L"C:\\rw.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(Write(h, "0123456789"));
  LARGE_INTEGER pos, to;
  to.QuadPart = 2;
  // From the start, position 2 in "0123456789", so a 3-byte read gives "234".
  ASSERT_TRUE(SetFilePointerEx(h, to, &pos, FILE_BEGIN));
  char buf[16] = {};
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(h, buf, 3, &got, nullptr));
  EXPECT_EQ(std::string(buf, got), "234");
  to.QuadPart = -2;
  // `FILE_END` with -2 on a 10-byte file: 10 - 2 = 8, and a read from there returns the last 2
  // bytes.
  ASSERT_TRUE(SetFilePointerEx(h, to, &pos, FILE_END));
  EXPECT_EQ(pos.QuadPart, 8);
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &got, nullptr));
  EXPECT_EQ(got, 2u);
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &got, nullptr));  // end of file: success, nothing read
  EXPECT_EQ(got, 0u);
  to.QuadPart = -100;
  // From the current position 10, -100 would land at -90: refused as a negative seek.
  EXPECT_FALSE(SetFilePointerEx(h, to, &pos, FILE_CURRENT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  to.QuadPart = INT64_MAX;  // past any position: refused, no overflow
  // 10 + `INT64_MAX` would overflow a signed 64-bit position, so the move is rejected outright.
  EXPECT_FALSE(SetFilePointerEx(h, to, &pos, FILE_CURRENT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  // Pre-sizing: a pointer far out and SetEndOfFile.
  to.QuadPart = 5LL << 30;
  // 5 << 30 is 5 GiB = 5368709120 bytes; setting the end there grows the file without writing it.
  ASSERT_TRUE(SetFilePointerEx(h, to, nullptr, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(h));
  LARGE_INTEGER size;
  ASSERT_TRUE(GetFileSizeEx(h, &size));
  EXPECT_EQ(size.QuadPart, 5LL << 30);
  DWORD high = 0;
  // 5368709120 = 1 * 2^32 + 1073741824, so the 32-bit size call gives the low part 1073741824 and
  // puts 1 in `high`.
  EXPECT_EQ(GetFileSize(h, &high), static_cast<DWORD>((5LL << 30) & 0xFFFFFFFF));
  EXPECT_EQ(high, 1u);
  LONG moveHigh = 0;
  // With `moveHigh` supplied, the 64-bit target 4 fits and the low part 4 comes back.
  EXPECT_EQ(SetFilePointer(h, 4, &moveHigh, FILE_BEGIN), 4u);
  // Without a high-part pointer the 32-bit call must return a position under 4 GiB; the 5 GiB end
  // does not fit, so it fails.
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);  // beyond 32 bits
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(FlushFileBuffers(h));
  CloseHandle(h);

  HANDLE ro = Open(L"C:\\rw.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  // The read-only handle refuses writes with access denied rather than a sharing error.
  EXPECT_FALSE(Write(ro, "x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(ro);
  // A value that no open returned is refused with `ERROR_INVALID_HANDLE`.
  EXPECT_FALSE(ReadFile(reinterpret_cast<HANDLE>(0x7777), buf, 1, &got, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(FileTest, RuntimeStreamHandleAndTheFileOpenedAgain) {
  // Created through the host so the runtime's stream is the first Windows-side open of the file.
  WriteHost(c_ + "/ro.bin", "0123456789");
  FILE* f = _wfopen(L"C:\\ro.bin", L"rb");
  ASSERT_NE(f, nullptr);
  // Moves the stream three bytes in, so the check below shows it keeps its own position.
  for (int i = 0; i < 3; ++i) fgetc(f);
  HANDLE own = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
  ASSERT_NE(own, INVALID_HANDLE_VALUE);
  // Asking again for the same descriptor gives the same handle, not a new one each time.
  EXPECT_EQ(own, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f))));
  // The reopened handle is a fresh open of the same file, with its own sharing (read only) and its
  // own position.
  HANDLE again = ReOpenFile(own, GENERIC_READ, FILE_SHARE_READ, FILE_FLAG_SEQUENTIAL_SCAN);
  ASSERT_NE(again, INVALID_HANDLE_VALUE);
  // A position of its own, from the start; the stream's stays where it was.
  char buf[8] = {};
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(again, buf, 4, &got, nullptr));
  EXPECT_EQ(std::string(buf, got), "0123");
  EXPECT_EQ(fgetc(f), '3');
  // Its sharing holds like any open's; the stream's handle takes no part.
  EXPECT_EQ(Open(L"C:\\ro.bin", GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(again);
  HANDLE writer = Open(L"C:\\ro.bin", GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_NE(writer, INVALID_HANDLE_VALUE);
  CloseHandle(writer);
  fclose(f);

  // A descriptor used again for another file has a handle of that file.
  WriteHost(c_ + "/other.bin", "abc");
  // The closed stream's descriptor number may be used again; its handle must now read this file
  // ("abc"), not the closed one.
  f = _wfopen(L"C:\\other.bin", L"rb");
  ASSERT_NE(f, nullptr);
  HANDLE other = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
  ASSERT_TRUE(ReadFile(other, buf, sizeof buf, &got, nullptr));
  EXPECT_EQ(std::string(buf, got), "abc");
  fclose(f);

  // A pipe has no name to open again; a closed descriptor has no handle.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  HANDLE end = reinterpret_cast<HANDLE>(_get_osfhandle(fds[0]));
  ASSERT_NE(end, INVALID_HANDLE_VALUE);
  // A pipe end has a handle but no path, so opening it again is an invalid parameter.
  EXPECT_EQ(ReOpenFile(end, GENERIC_READ, FILE_SHARE_READ, 0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  close(fds[0]);
  close(fds[1]);
  errno = 0;
  // After `close`, the descriptor no longer maps to any handle: -1, with `errno` set to `EBADF`.
  EXPECT_EQ(_get_osfhandle(fds[0]), -1);
  EXPECT_EQ(errno, EBADF);
}

// The copy of this program that the test below runs under strace: opens the file it names
// without and with the flag of a file read in order, and opens it again with that flag.
TEST(FileSequentialChild, OpensAsAsked) {
  // Set only by the parent test below; under a plain run of the suite this test skips.
  const char* path = std::getenv("JF_SEQUENTIAL_FILE");
  if (!path) GTEST_SKIP() << "run by FileTest.ReadInOrderIsToldToTheKernel";
  const std::wstring name = jf::WinPathFromHost(path);
  // No sequential flag: this open should send no hint, so the parent counts exactly two.
  HANDLE plain = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(plain, INVALID_HANDLE_VALUE);
  // Opening again with the flag, then a second fresh open with it: the two opens the parent
  // expects to see hinted.
  HANDLE again = ReOpenFile(plain, GENERIC_READ, FILE_SHARE_READ, FILE_FLAG_SEQUENTIAL_SCAN);
  HANDLE sequential = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  EXPECT_NE(again, INVALID_HANDLE_VALUE);
  EXPECT_NE(sequential, INVALID_HANDLE_VALUE);
  CloseHandle(sequential);
  CloseHandle(again);
  CloseHandle(plain);
}

TEST_F(FileTest, ReadInOrderIsToldToTheKernel) {
  // A machine may lack strace or forbid tracing (a container without ptrace).
  if (std::system("strace -o /dev/null true > /dev/null 2>&1") != 0) GTEST_SKIP() << "strace cannot trace here";
  WriteHost(c_ + "/seq.bin", "0123456789");
  char self[4096] = {};
  // The running test binary, launched again as the child; one byte is kept free for the terminator
  // `readlink` does not write.
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
  const std::string out = root_ + "/calls.txt";
  // The leak checker cannot run under a tracer.
  const std::string command = "ASAN_OPTIONS=detect_leaks=0 JF_SEQUENTIAL_FILE=" + c_ + "/seq.bin strace -f -e trace=fadvise64 -o " + out + " " +
                              self + " --gtest_filter=FileSequentialChild.* > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string calls = ReadHost(out);
  size_t hints = 0;
  // Counts every occurrence of the sequential hint in the trace; searching from `at + 1` moves
  // past each match.
  for (size_t at = calls.find("POSIX_FADV_SEQUENTIAL"); at != std::string::npos;
       at = calls.find("POSIX_FADV_SEQUENTIAL", at + 1)) {
    ++hints;
  }
  // The open again and the second open, not the first.
  EXPECT_EQ(hints, 2u) << calls;
}

TEST_F(FileTest, OverlappedOffsetsLeaveTheFilePointerAlone) {
  // Opened without overlapped I/O, so the offsets in `ov` pick where each call works, and the
  // checks show the handle's position does not move.
  HANDLE h = Open(L"C:\\ov.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(Write(h, "abcdef"));
  OVERLAPPED ov = {};
  ov.Offset = 2;
  DWORD n = 0;
  // Writes "XY" at offset 2 of "abcdef", giving "abXYef"; the pointer stays at 6, where the first
  // write left it.
  ASSERT_TRUE(WriteFile(h, "XY", 2, &n, &ov));
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 6u);
  char buf[8] = {};
  ov.Offset = 1;
  // Four bytes from offset 1 of "abXYef" give "bXYe".
  ASSERT_TRUE(ReadFile(h, buf, 4, &n, &ov));
  EXPECT_EQ(std::string(buf, n), "bXYe");
  ov.Offset = 100;
  // Offset 100 is past the 6-byte end: the read fails with `ERROR_HANDLE_EOF` instead of returning
  // 0 bytes.
  EXPECT_FALSE(ReadFile(h, buf, 4, &n, &ov));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HANDLE_EOF));
  // An offset past any file is refused; it never falls back to the file pointer.
  ov.Offset = 0;
  // A high part of 0x80000000 makes the offset at least 2^63, beyond any signed 64-bit position.
  ov.OffsetHigh = 0x80000000u;
  EXPECT_FALSE(WriteFile(h, "!", 1, &n, &ov));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ov.OffsetHigh = 0;
  // With the offset back at 0, the whole file reads as "abXYef", so the refused write changed
  // nothing.
  ASSERT_TRUE(ReadFile(h, buf, 8, &n, &ov));
  EXPECT_EQ(std::string(buf, n), "abXYef");
  CloseHandle(h);
}

TEST_F(FileTest, DeleteOnCloseAndInheritableHandles) {
  // The file exists while the handle is open and goes with the close.
  HANDLE h = CreateFileW(L"C:\\gone.tmp", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(HostExists(c_ + "/gone.tmp"));
  CloseHandle(h);
  EXPECT_FALSE(HostExists(c_ + "/gone.tmp"));

  // Once deleted by name, the name may go to another file, which the close leaves alone.
  h = CreateFileW(L"C:\\gone.tmp", GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                  FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(DeleteFileW(L"C:\\gone.tmp"));
  // A new file under the freed name; closing the old handle must not remove it.
  WriteHost(c_ + "/gone.tmp", "someone else's");
  CloseHandle(h);
  EXPECT_EQ(ReadHost(c_ + "/gone.tmp"), "someone else's");
}

TEST_F(FileTest, MoveCopyDeleteAndFolders) {
  WriteHost(c_ + "/a.txt", "A");
  WriteHost(c_ + "/b.txt", "B");
  // Without `MOVEFILE_REPLACE_EXISTING` an existing target stops the move with
  // `ERROR_ALREADY_EXISTS`.
  EXPECT_FALSE(MoveFileExW(L"C:\\a.txt", L"C:\\b.txt", 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  ASSERT_TRUE(MoveFileExW(L"C:\\a.txt", L"C:\\b.txt", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(ReadHost(c_ + "/b.txt"), "A");
  EXPECT_FALSE(HostExists(c_ + "/a.txt"));
  EXPECT_FALSE(MoveFileExW(L"C:\\a.txt", L"C:\\c.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A plain replace: the new file takes the name, the old one is gone, and a handle that
  // still holds the old file reads its bytes.
  WriteHost(c_ + "/n.txt", "new");
  // Every share mode is granted so the replacing moves below are not refused while this handle
  // holds the old `b.txt`.
  HANDLE old = CreateFileW(L"C:\\b.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(old, INVALID_HANDLE_VALUE);
  // Two rounds show the name can be replaced again after the first replace, each time taking
  // `n.txt` away.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(MoveFileExW(L"C:\\n.txt", L"C:\\b.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(HostExists(c_ + "/n.txt"));
    WriteHost(c_ + "/n.txt", "new");
  }
  EXPECT_EQ(ReadHost(c_ + "/b.txt"), "new");
  char held[4] = {};
  DWORD got = 0;
  // The held handle still reads the first file's single byte "A", though its name now belongs to a
  // newer file.
  EXPECT_TRUE(ReadFile(old, held, 3, &got, nullptr));
  EXPECT_EQ(std::string(held, got), "A");
  CloseHandle(old);
  DeleteFileW(L"C:\\n.txt");
  WriteHost(c_ + "/b.txt", "A");

  // `TRUE` forbids overwriting: the first copy to an empty `D:` works, the second fails with
  // `ERROR_FILE_EXISTS`.
  ASSERT_TRUE(CopyFileW(L"C:\\b.txt", L"D:\\b.txt", TRUE));
  EXPECT_EQ(ReadHost(d_ + "/b.txt"), "A");
  EXPECT_FALSE(CopyFileW(L"C:\\b.txt", L"D:\\b.txt", TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_TRUE(MoveFileW(L"D:\\b.txt", L"D:\\moved.txt"));

  EXPECT_TRUE(CreateDirectoryW(L"C:\\dir", nullptr));
  EXPECT_FALSE(CreateDirectoryW(L"C:\\dir", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // The parent `C:\x` is missing and is not made, so this is path-not-found.
  EXPECT_FALSE(CreateDirectoryW(L"C:\\x\\y", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  WriteHost(c_ + "/dir/f", "");
  EXPECT_FALSE(RemoveDirectoryW(L"C:\\dir"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  // A folder given to `DeleteFileW` is access denied; a file given to `RemoveDirectoryW` is
  // `ERROR_DIRECTORY`.
  EXPECT_FALSE(DeleteFileW(L"C:\\dir"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(RemoveDirectoryW(L"C:\\dir\\f"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  EXPECT_TRUE(DeleteFileW(L"C:\\dir\\f"));
  EXPECT_FALSE(DeleteFileW(L"C:\\dir\\f"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(RemoveDirectoryW(L"C:\\dir"));
}

TEST_F(FileTest, MoveAcrossFileSystemsNeedsCopyAllowed) {
  char pattern[] = "/dev/shm/jf_drive_e_XXXXXX";
  // `mkdtemp` replaces the XXXXXX in place, so `pattern` afterwards holds the real folder name.
  if (!mkdtemp(pattern)) GTEST_SKIP() << "no /dev/shm";
  std::string e = pattern;
  struct stat a, b;
  // Different `st_dev` values mean two file systems; with one only, the cross-device case cannot
  // happen, so the test skips.
  if (stat(c_.c_str(), &a) != 0 || stat(e.c_str(), &b) != 0 || a.st_dev == b.st_dev) {
    rmdir(e.c_str());
    GTEST_SKIP() << "one file system only";
  }
  // Maps `C:` to the fixture folder and `E:` to the new one; the drive map must then be rebuilt to
  // read it.
  setenv("JF_DRIVES", ("C=" + c_ + ";E=" + e).c_str(), 1);
  jf::ResetDriveMapForTests();
  WriteHost(c_ + "/m.bin", "moved bytes");
  // Across file systems a rename cannot work; without `MOVEFILE_COPY_ALLOWED` the move fails with
  // `ERROR_NOT_SAME_DEVICE`.
  EXPECT_FALSE(MoveFileExW(L"C:\\m.bin", L"E:\\m.bin", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SAME_DEVICE));
  // With copying allowed the bytes arrive on `E:` and the source is removed, as with a move.
  EXPECT_TRUE(MoveFileExW(L"C:\\m.bin", L"E:\\m.bin", MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(ReadHost(e + "/m.bin"), "moved bytes");
  EXPECT_FALSE(HostExists(c_ + "/m.bin"));
  unlink((e + "/m.bin").c_str());
  rmdir(e.c_str());
}

TEST_F(FileTest, FileTimesRoundTrip) {
  HANDLE h = Open(L"C:\\t.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FILETIME set = {0xD53E8000u, 0x01D7A0B1u};  // a moment in 2021
  // Only the last-write time is set; null pointers leave creation and access times alone.
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &set));
  FILETIME got = {0, 0};
  ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &got));
  EXPECT_EQ(got.dwHighDateTime, set.dwHighDateTime);
  EXPECT_EQ(got.dwLowDateTime, set.dwLowDateTime);
  CloseHandle(h);
  WIN32_FILE_ATTRIBUTE_DATA data;
  // Read again by path, not by handle: the time was stored with the file, not only held by the
  // handle.
  ASSERT_TRUE(GetFileAttributesExW(L"C:\\t.bin", GetFileExInfoStandard, &data));
  EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, set.dwLowDateTime);
}

// The volume serial and the file index name the file itself: the same through every path that
// leads to it (a link too), another for another file, a folder's own for a folder.
TEST_F(FileTest, FileInformationNamesTheFileItself) {
  WriteHost(c_ + "/a.bin", "12345");
  WriteHost(c_ + "/b.bin", "1");
  mkdir((c_ + "/dir").c_str(), 0777);
  // A hard link, so two names lead to one file and the link count becomes 2.
  ASSERT_EQ(link((c_ + "/a.bin").c_str(), (c_ + "/dir/same.bin").c_str()), 0);
  auto info = [](const wchar_t* path, BY_HANDLE_FILE_INFORMATION& out) {
    // Zero access with `FILE_FLAG_BACKUP_SEMANTICS` opens files and folders alike, just to ask
    // about them.
    HANDLE h = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileInformationByHandle(h, &out) != FALSE;
    CloseHandle(h);
    return ok;
  };
  BY_HANDLE_FILE_INFORMATION a{}, same{}, b{}, dir{};
  ASSERT_TRUE(info(L"C:\\a.bin", a));
  // The `..` must resolve so this path reaches the linked file.
  ASSERT_TRUE(info(L"C:\\dir\\..\\dir\\same.bin", same));
  ASSERT_TRUE(info(L"C:\\b.bin", b));
  ASSERT_TRUE(info(L"C:\\dir\\", dir));
  EXPECT_EQ(a.nFileSizeLow, 5u);
  EXPECT_EQ(a.nNumberOfLinks, 2u);
  EXPECT_EQ(a.dwVolumeSerialNumber, same.dwVolumeSerialNumber);
  EXPECT_EQ(std::make_pair(a.nFileIndexHigh, a.nFileIndexLow), std::make_pair(same.nFileIndexHigh, same.nFileIndexLow));
  EXPECT_NE(std::make_pair(a.nFileIndexHigh, a.nFileIndexLow), std::make_pair(b.nFileIndexHigh, b.nFileIndexLow));
  EXPECT_NE(dir.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_FALSE(GetFileInformationByHandle(INVALID_HANDLE_VALUE, &a));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(FileTest, ReadOnlyAttributeBlocksWritesEvenForRoot) {
  WriteHost(c_ + "/ro.txt", "x");
  // A file made through the host with no Windows attribute set shows only the archive bit.
  EXPECT_EQ(GetFileAttributesW(L"C:\\ro.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  ASSERT_TRUE(SetFileAttributesW(L"C:\\ro.txt", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesW(L"C:\\ro.txt") & FILE_ATTRIBUTE_READONLY, static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(Open(L"C:\\ro.txt", GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(DeleteFileW(L"C:\\ro.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // `_waccess` mode 2 asks for writing and is refused; mode 4 asks for reading and is allowed.
  EXPECT_EQ(_waccess(L"C:\\ro.txt", 2), -1);
  EXPECT_EQ(_waccess(L"C:\\ro.txt", 4), 0);
  // Clearing read-only is needed before the delete can succeed.
  ASSERT_TRUE(SetFileAttributesW(L"C:\\ro.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFileW(L"C:\\ro.txt"));

  EXPECT_EQ(GetFileAttributesW(L"C:\\"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(GetFileAttributesW(L"C:\\none"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // The missing piece is a folder on the way, so path-not-found instead of file-not-found.
  EXPECT_EQ(GetFileAttributesW(L"C:\\none\\x"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_TRUE(PathFileExistsW(L"C:\\"));
  EXPECT_TRUE(PathIsDirectoryW(L"C:\\"));
  EXPECT_FALSE(PathFileExistsW(L"C:\\none"));
}

TEST_F(FileTest, FindListsEntriesSortedWithDotsAndWildcards) {
  ASSERT_TRUE(CreateDirectoryW(L"C:\\list", nullptr));
  WriteHost(c_ + "/list/b.txt", "12345");
  WriteHost(c_ + "/list/a.log", "");
  WriteHost(c_ + "/list/noext", "");
  ASSERT_TRUE(CreateDirectoryW(L"C:\\list\\sub", nullptr));

  // Collects every name one search returns; the search must end with `ERROR_NO_MORE_FILES` and
  // close cleanly, or the lambda's checks fail the test.
  auto list = [](const wchar_t* pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(pattern, &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
      names.push_back(fd.cFileName);
    } while (FindNextFileW(h, &fd));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    return names;
  };
  // Names come sorted, with "." and ".." first, and `*.*` also matches "noext", which has no dot.
  EXPECT_EQ(list(L"C:\\list\\*.*"),
            (std::vector<std::wstring>{L".", L"..", L"a.log", L"b.txt", L"noext", L"sub"}));
  EXPECT_EQ(list(L"C:\\list\\*.txt"), (std::vector<std::wstring>{L"b.txt"}));
  // Each `?` takes exactly one character, so only the one-letter name with a three-letter
  // extension ending in "g" matches.
  EXPECT_EQ(list(L"C:\\list\\?.??g"), (std::vector<std::wstring>{L"a.log"}));
  EXPECT_EQ(list(L"C:\\*"), (std::vector<std::wstring>{L"list"}));  // no dots at a drive root

  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(L"C:\\list\\b.txt", &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(fd.nFileSizeLow, 5u);
  EXPECT_EQ(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_NE(fd.ftLastWriteTime.dwHighDateTime, 0u);
  FindClose(h);
  // A pattern with no match is file-not-found; a missing folder is path-not-found.
  EXPECT_EQ(FindFirstFileW(L"C:\\list\\*.none", &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(FindFirstFileW(L"C:\\nolist\\*", &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// Links and the host's special files read as reparse points, as Windows shows those of a
// Linux disk. A FIFO opens without waiting for its other end (for writing without a reader,
// the open fails).
TEST_F(FileTest, LinksAndFifosAreReparsePointsAndAFifoOpensWithoutWaiting) {
  WriteHost(c_ + "/file", "x");
  // Each call returns 0 or -1, so the OR is 0 only when the file link, the folder link and the
  // FIFO were all made.
  ASSERT_EQ(symlink((c_ + "/file").c_str(), (c_ + "/link").c_str()) | symlink(c_.c_str(), (c_ + "/dirlink").c_str()) |
                mkfifo((c_ + "/fifo").c_str(), 0600),
            0);
  const DWORD reparse = FILE_ATTRIBUTE_REPARSE_POINT;
  EXPECT_EQ(GetFileAttributesW(L"C:\\link"), FILE_ATTRIBUTE_ARCHIVE | reparse);
  EXPECT_EQ(GetFileAttributesW(L"C:\\dirlink"), FILE_ATTRIBUTE_DIRECTORY | reparse);
  WIN32_FIND_DATAW fd;
  FindClose(FindFirstFileW(L"C:\\fifo", &fd));
  EXPECT_EQ(fd.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE | reparse);
  // If an open blocks on the FIFO, SIGALRM ends the process after 20 seconds rather than leaving
  // the run hanging.
  alarm(20);  // an open that waits ends the suite
  // The write open comes last, so the error checked after the loop is the one from that refused
  // open.
  for (DWORD access : {0u, static_cast<DWORD>(GENERIC_READ), static_cast<DWORD>(GENERIC_WRITE)}) {
    HANDLE h = Open(L"C:\\fifo", access, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    EXPECT_EQ(h == INVALID_HANDLE_VALUE, access == GENERIC_WRITE) << access;
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_NOT_CONNECTED));
  alarm(0);
}

TEST_F(FileTest, RuntimeWideCallsWorkOnMappedPaths) {
  FILE* f = _wfopen(L"C:\\crt.bin", L"wb");
  ASSERT_NE(f, nullptr);
  fputs("abcdef", f);
  fclose(f);
  // "rbN": read, binary, and a handle not inherited by child processes; seeking to the end shows
  // all 6 bytes.
  ASSERT_EQ(_wfopen_s(&f, L"C:\\crt.bin", L"rbN"), 0);
  ASSERT_EQ(_fseeki64(f, 0, SEEK_END), 0);
  EXPECT_EQ(_ftelli64(f), 6);
  fclose(f);
  EXPECT_EQ(_wfopen(L"C:\\missing\\x", L"rb"), nullptr);
  EXPECT_EQ(errno, ENOENT);
  // A `?` is not allowed in a name, so the open is refused as `EINVAL` before any file is looked
  // for.
  EXPECT_EQ(_wfopen_s(&f, L"C:\\a?b", L"rb"), EINVAL);
  // A folder cannot be opened as a stream: null with `EACCES`.
  EXPECT_EQ(_wfopen(L"C:\\", L"rb"), nullptr);
  EXPECT_EQ(errno, EACCES);

  EXPECT_EQ(_wmkdir(L"C:\\crtdir"), 0);
  EXPECT_EQ(_wmkdir(L"C:\\crtdir"), -1);
  EXPECT_EQ(errno, EEXIST);
  WriteHost(c_ + "/other.bin", "o");
  // `other.bin` exists, so the rename fails with `EACCES` and leaves both files as they were.
  EXPECT_EQ(_wrename(L"C:\\crt.bin", L"C:\\other.bin"), -1);  // never replaces
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(_wrename(L"C:\\crt.bin", L"C:\\crtdir\\crt.bin"), 0);
  EXPECT_EQ(_wremove(L"C:\\crtdir\\crt.bin"), 0);
  // `_wremove` does not delete folders; `_wrmdir` does, and afterwards the folder is gone.
  EXPECT_EQ(_wremove(L"C:\\crtdir"), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(_wrmdir(L"C:\\crtdir"), 0);
  EXPECT_EQ(_waccess(L"C:\\crtdir", 0), -1);

  // Text mode: line ends become CRLF on disk and LF again on reading. An encoding adds its
  // mark (its stream is the host's converting one, which keeps LF).
  f = _wfopen(L"C:\\tg.id", L"w+,ccs=UTF-8");
  ASSERT_NE(f, nullptr);
  fputws(L"甲\n乙", f);
  fclose(f);
  // The UTF-8 byte order mark, then each character's UTF-8 bytes, with LF kept as is.
  EXPECT_EQ(ReadHost(c_ + "/tg.id"), "\xEF\xBB\xBF\xE7\x94\xB2\n\xE4\xB9\x99");
  f = _wfopen(L"C:\\tg.id", L"r, ccs=UTF-8");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(fgetwc(f), static_cast<wint_t>(L'甲'));  // the mark is skipped
  fclose(f);
  // Text-mode reading turns CRLF into LF, keeps lone CRs and stops at 0x1A, so "hidden" is never
  // read.
  WriteHost(c_ + "/tm.ini", "1.0\r\n2.0\r\rx\x1Ahidden");
  f = _wfopen(L"C:\\tm.ini", L"r");
  ASSERT_NE(f, nullptr);
  char text[64] = {};
  // 3 + 1 + 3 + 2 + 1 = 10 bytes: "1.0", LF, "2.0", two CRs, "x".
  EXPECT_EQ(fread(text, 1, sizeof text, f), 10u);
  EXPECT_EQ(std::string(text), "1.0\n2.0\r\rx");
  fclose(f);
  f = _wfopen(L"C:\\tm.txt", L"wt");
  fputs("a\nb\n", f);
  fclose(f);
  EXPECT_EQ(ReadHost(c_ + "/tm.txt"), "a\r\nb\r\n");
  // An encoding other than the supported ones is refused.
  EXPECT_EQ(_wfopen(L"C:\\tm.txt", L"w,ccs=KOI8"), nullptr);
  // UTF-16 streams are refused before anything is made (the host's converting streams
  // would leak their converters).
  errno = 0;
  EXPECT_EQ(_wfopen(L"C:\\u16.txt", L"w, ccs=UTF-16LE"), nullptr);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(_wfopen(L"C:\\u16.txt", L"w, ccs=UNICODE"), nullptr);
  // The refusal happened before the open, so no file was made.
  EXPECT_EQ(GetFileAttributesW(L"C:\\u16.txt"), INVALID_FILE_ATTRIBUTES);

  // A relative path is resolved from the current folder at the root of `C:`: `x\..\y` becomes
  // `C:\y`; the buffer is allocated and must be freed.
  wchar_t* full = _wfullpath(nullptr, L"x\\..\\y", 0);
  ASSERT_NE(full, nullptr);
  EXPECT_STREQ(full, L"C:\\y");
  free(full);
}

TEST_F(FileTest, TempNamesModuleNameAndEnvironment) {
  wchar_t temp[MAX_PATH];
  DWORD n = GetTempPathW(MAX_PATH, temp);
  ASSERT_GT(n, 0u);
  // The temp path ends in a backslash, so `n` is where a file name starts.
  EXPECT_EQ(temp[n - 1], L'\\');
  EXPECT_EQ(std::wstring(temp).substr(0, 9), L"C:\\Users\\");
  EXPECT_EQ(GetFileAttributesW(temp), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  wchar_t name[MAX_PATH];
  // Unique number 0: a name is generated and the file is made; only the first three letters of the
  // prefix are used, hence "jfx".
  UINT u = GetTempFileNameW(temp, L"jfxyz", 0, name);
  ASSERT_NE(u, 0u);
  EXPECT_NE(std::wstring(name).find(L"jfx"), std::wstring::npos);
  EXPECT_NE(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES);  // made, so the name stays unique
  // A number other than 0 is used as given, in hex after the prefix: `x` + "1234" + ".tmp".
  EXPECT_EQ(GetTempFileNameW(temp, L"x", 0x1234, name), 0x1234u);
  EXPECT_EQ(std::wstring(name).substr(n), L"x1234.tmp");
  EXPECT_EQ(GetTempFileNameW(L"C:\\nope", L"x", 0, name), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));

  wchar_t exe[MAX_PATH];
  DWORD len = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  ASSERT_GT(len, 0u);
  EXPECT_EQ(std::wstring(exe).substr(0, 3), L"Z:\\");
  EXPECT_NE(std::wstring(exe).find(L"platform_tests"), std::wstring::npos);
  wchar_t small[5];
  // Five characters do not fit the path: the result is cut to 4 characters plus a terminator, and
  // 5 comes back with `ERROR_INSUFFICIENT_BUFFER`.
  EXPECT_EQ(GetModuleFileNameW(nullptr, small, 5), 5u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::wstring(small), std::wstring(exe).substr(0, 4));

  ASSERT_TRUE(SetEnvironmentVariableW(L"JF_FILE_TEST_VAR", L"值"));
  wchar_t value[16];
  // The value is one character, so the count without terminator is 1.
  EXPECT_EQ(GetEnvironmentVariableW(L"JF_FILE_TEST_VAR", value, 16), 1u);
  EXPECT_STREQ(value, L"值");
  // A buffer of 1 cannot hold the character and its terminator, so the size needed, 2, comes back.
  EXPECT_EQ(GetEnvironmentVariableW(L"jf_file_test_var", value, 1), 2u);  // any case; size needed
  wchar_t expanded[64];
  // An unset variable stays as written; "a值b" plus "%NOPE_NOT_SET%" is 3 + 14 = 17 characters,
  // plus the terminator gives 18.
  EXPECT_EQ(ExpandEnvironmentStringsW(L"a%JF_FILE_TEST_VAR%b%NOPE_NOT_SET%", expanded, 64), 18u);
  EXPECT_STREQ(expanded, L"a值b%NOPE_NOT_SET%");
  // A null value deletes the variable, so the next read fails with `ERROR_ENVVAR_NOT_FOUND`.
  ASSERT_TRUE(SetEnvironmentVariableW(L"JF_FILE_TEST_VAR", nullptr));
  EXPECT_EQ(GetEnvironmentVariableW(L"JF_FILE_TEST_VAR", value, 16), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
}

TEST_F(FileTest, ThreadsWritingTheirOwnFilesDoNotInterfere) {
  std::vector<std::thread> threads;
  // Eight threads, each opening, writing and closing its own file 50 times, all at once.
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t] {
      std::wstring name = L"C:\\t" + std::to_wstring(t) + L".bin";
      for (int i = 0; i < 50; ++i) {
        HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD n;
        ASSERT_TRUE(WriteFile(h, &i, sizeof i, &n, nullptr));
        CloseHandle(h);
      }
    });
  }
  for (auto& th : threads) th.join();
  // Each `CREATE_ALWAYS` truncates, so every file ends as the single int of its last round.
  for (int t = 0; t < 8; ++t) EXPECT_EQ(ReadHost(c_ + "/t" + std::to_string(t) + ".bin").size(), sizeof(int));
}

// A full disk: a 64 KiB tmpfs in a private mount namespace of a child process.
TEST_F(FileTest, FullDiskReportsDiskFull) {
  std::string small = root_ + "/small";
  int code = OnSmallDisk(small, [&]() {
    // Runs in the child only: `C:` maps to the tiny disk there, and the parent's map is left
    // alone.
    setenv("JF_DRIVES", ("C=" + small).c_str(), 1);
    jf::ResetDriveMapForTests();
    HANDLE h = CreateFileW(L"C:\\big.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 2;
    std::string block(4096, 'x');
    DWORD n;
    // 64 writes of 4096 bytes, 256 KiB, cannot fit 64 KiB; codes: 0 full disk reported, 2 open
    // failed, 3 another error, 4 never full.
    for (int i = 0; i < 64; ++i) {
      if (!WriteFile(h, block.data(), 4096, &n, nullptr)) return GetLastError() == ERROR_DISK_FULL ? 0 : 3;
    }
    return 4;
  });
  if (code == 77) GTEST_SKIP() << "no private mounts here";
  EXPECT_EQ(code, 0);
}

TEST_F(FileTest, FailedCopyToAFullDiskKeepsTheTarget) {
  std::string small = root_ + "/small";
  WriteHost(c_ + "/big.bin", std::string(256 * 1024, 'b'));
  WriteHost(c_ + "/little.bin", "new");
  int code = OnSmallDisk(small, [&]() {
    setenv("JF_DRIVES", ("C=" + c_ + ";E=" + small).c_str(), 1);
    jf::ResetDriveMapForTests();
    // The existing target on the tiny disk; each failed copy below must leave its "old" content.
    WriteHost(small + "/target.bin", "old");
    // The 256 KiB source cannot fit: the move must fail with `ERROR_DISK_FULL`, keeping both the
    // target and the source.
    if (MoveFileExW(L"C:\\big.bin", L"E:\\target.bin", MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) return 2;
    if (GetLastError() != ERROR_DISK_FULL) return 3;
    if (ReadHost(small + "/target.bin") != "old" || !HostExists(c_ + "/big.bin")) return 4;
    if (CopyFileW(L"C:\\big.bin", L"E:\\target.bin", FALSE) || GetLastError() != ERROR_DISK_FULL) return 5;
    // A failed copy to a new name must leave no partial file behind.
    if (CopyFileW(L"C:\\big.bin", L"E:\\fresh.bin", TRUE) || HostExists(small + "/fresh.bin")) return 6;
    if (ReadHost(small + "/target.bin") != "old") return 7;
    // A copy that fits replaces the target; one that may not replace it fails.
    if (!CopyFileW(L"C:\\little.bin", L"E:\\target.bin", FALSE) || ReadHost(small + "/target.bin") != "new") return 8;
    if (CopyFileW(L"C:\\big.bin", L"E:\\target.bin", TRUE) || GetLastError() != ERROR_FILE_EXISTS) return 9;
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW(L"E:\\*", &fd);
    int entries = 0;
    if (find != INVALID_HANDLE_VALUE) {
      do {
        // Counts names other than "." and ".."; only `target.bin` may remain on `E:`.
        if (fd.cFileName[0] != L'.' || (fd.cFileName[1] && fd.cFileName[1] != L'.')) ++entries;
      } while (FindNextFileW(find, &fd));
      FindClose(find);
    }
    return entries == 1 ? 0 : 10;  // no spare copy left behind
  });
  if (code == 77) GTEST_SKIP() << "no private mounts here";
  EXPECT_EQ(code, 0);
}

}  // namespace
