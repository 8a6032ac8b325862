/*
 * Checks the install steps, launcher detection and old-install removal against Windows paths on a
 * D: drive whose files the AppDrives fixture keeps in the host folder d_; the last test pairs
 * D:\jf with d_ + "/jf". The helpers below put a real child program under a Windows path, start it
 * sleeping, and seed the registry values and INI files that detection reads. Command-line tests
 * split each built line with CommandLineToArgvW, so they check what a started program would
 * receive, not only the text. Tests that start a child end it before returning.
 */
#include <shellapi.h>
#include <shlobj.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "tests/app/AppDrives.h"
#include "app/config/AppConfig.h"
#include "app/install/InstallSteps.h"
#include "app/install/LauncherDetection.h"
#include "app/install/OldInstallRemoval.h"
#include "commonlib/util/CommonUtils.h"
#include "commonlib/util/FileUtils.h"
#include "commonlib/util/StringUtils.h"

namespace {

using apptest::AppDrives;

// Adds helpers that turn a Windows path into a running program, a launcher INI or a registry
// folder value, so a test can seed one detection place at a time.
class InstallStepsTest : public AppDrives {
 protected:
  // jf_child copied to a Windows path (a real program under that name).
  std::wstring CopyChild(const std::wstring& win) {
    // The parent folder is made first, since the output stream cannot open a file in a folder that
    // is not there.
    FileUtils::CreateDirectoryTree(FileUtils::GetParentDir(win));
    std::ifstream in(std::string(JF_TEST_BIN_DIR) + "/jf_child", std::ios::binary);
    std::ofstream out(Host(win), std::ios::binary);
    out << in.rdbuf();
    out.close();
    // The copy does not keep the source's mode bits, so it is made executable again; without this
    // CreateProcessW could not start it.
    chmod(Host(win).c_str(), 0755);
    return win;
  }
  // The program runs for half a minute; back once it is seen running below folder.
  static PROCESS_INFORMATION RunSleeping(const std::wstring& exe, const std::wstring& folder) {
    STARTUPINFOW si = STARTUPINFOW();
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = PROCESS_INFORMATION();
    std::wstring line = exe + L" sleep=30000";
    // On failure pi stays zeroed, so callers see a null hProcess and stop at their ASSERT_NE.
    if (!CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return pi;
    // Polls at most 100 times 10 ms, about one second, and returns even if the child never shows
    // up, leaving the test's own checks to fail.
    for (int i = 0; i < 100 && OldInstallRemoval::FindProcessesInDir(folder).empty(); ++i) Sleep(10);
    return pi;
  }
  // The shared documents folder, where detection looks for VarnelLauncher\VarnelLaucher.ini.
  static std::wstring Docs() { return CommonUtils::GetSpecialFolderPath(CSIDL_COMMON_DOCUMENTS); }
  static std::wstring AppData() { return CommonUtils::GetSpecialFolderPath(CSIDL_COMMON_APPDATA); }
  static void WriteLauncherIni(const std::wstring& path, const std::wstring& launcher) {
    FileUtils::CreateDirectoryTree(FileUtils::GetParentDir(path));
    // Writes key InstallPath in section VarnelCom-Launcher with no check that the named file
    // exists, so tests can name missing files and folders.
    WritePrivateProfileStringW(L"VarnelCom-Launcher", L"InstallPath", launcher.c_str(), path.c_str());
  }
  static void SetInstPath(HKEY root, const wchar_t* key, const std::wstring& folder) {
    HKEY k = nullptr;
    // Opened for writing only; an existing key is opened rather than made anew.
    ASSERT_EQ(RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), ERROR_SUCCESS);
    // The byte count includes the terminating null: "D:\hklm" is 7 characters, so 16 bytes.
    RegSetValueExW(k, L"InstPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
  }
};

// Pins the exact text: program paths are quoted, the launcher's number is quoted even when
// negative, and the run value is the quoted launcher followed by --auto.
TEST_F(InstallStepsTest, CommandLinesKeepTheirQuotingAndTheRunValueItsQuotes) {
  EXPECT_EQ(InstallSteps::InstallerCommandLine(L"D:\\my dl\\vrinstaller.exe", L"D:\\my games\\jf"),
            L"\"D:\\my dl\\vrinstaller.exe\" /S \"/unpack=D:\\my games\\jf\" /launch=off");
  EXPECT_EQ(InstallSteps::LauncherCommandLine(L"D:\\jf\\VarnelLauncher.exe", -7),
            L"\"D:\\jf\\VarnelLauncher.exe\" -i \"-7\" -d");
  // A path with blanks is the program's first argument whole, in both command lines.
  for (const std::wstring& line : {InstallSteps::InstallerCommandLine(L"D:\\My Games\\vrinstaller.exe", L"D:\\x"),
                                   InstallSteps::LauncherCommandLine(L"D:\\My Games\\VarnelLauncher.exe", 1)}) {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(line.c_str(), &argc);
    ASSERT_NE(argv, nullptr);
    EXPECT_EQ(std::wstring(argv[0]).substr(0, 12), L"D:\\My Games\\") << StringUtils::WideToUtf8(line);
    // Both lines split into four arguments, so the second one tells them apart: "/S" for the
    // installer, "-i" for the launcher.
    EXPECT_EQ(std::wstring(argv[1]), argc == 4 && line.find(L"/S") != std::wstring::npos ? L"/S" : L"-i");
    LocalFree(argv);
  }
  EXPECT_EQ(InstallSteps::AutoRunText(L"D:\\jf\\VarnelLauncher.exe"), L"\"D:\\jf\\VarnelLauncher.exe\" --auto");
  EXPECT_EQ(InstallSteps::OtherGamePath(L"D:\\jf"), L"D:\\jf\\远岚秘境\\yl.exe");
}

// The installer's folder argument reads back as written by the command-line rules, a drive's
// root and a folder with blanks among them; the switch after it stays a switch of its own.
TEST_F(InstallStepsTest, InstallerFolderArgumentSurvivesTheCommandLineSplit) {
  // The cases cover a drive root's trailing backslash, a doubled backslash inside the path and a
  // quote inside a name, each of which the quoting has to escape or leave alone.
  for (const wchar_t* folder : {L"D:\\", L"D:\\jf", L"D:\\my games\\jf", L"D:\\a\\\\b", L"D:\\x\"y\\"}) {
    const std::wstring line = InstallSteps::InstallerCommandLine(L"D:\\vrinstaller.exe", folder);
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(line.c_str(), &argc);
    ASSERT_NE(argv, nullptr);
    // Four arguments means the folder neither swallowed nor split off the switch after it.
    ASSERT_EQ(argc, 4) << StringUtils::WideToUtf8(line);
    EXPECT_EQ(std::wstring(argv[1]), L"/S");
    EXPECT_EQ(std::wstring(argv[2]), std::wstring(L"/unpack=") + folder) << StringUtils::WideToUtf8(line);
    EXPECT_EQ(std::wstring(argv[3]), L"/launch=off");
    LocalFree(argv);
  }
  // The root's trailing backslash is doubled inside the quotes; left single, the backslash before
  // the closing quote would make it a literal quote and /launch=off would join the folder
  // argument.
  EXPECT_EQ(InstallSteps::InstallerCommandLine(L"D:\\vrinstaller.exe", L"D:\\"),
            L"\"D:\\vrinstaller.exe\" /S \"/unpack=D:\\\\\" /launch=off");
}

TEST_F(InstallStepsTest, DetectionTriesTheFourPlacesInOrder) {
  std::wstring launcher, dir;
  // With nothing seeded, detection fails and leaves dir empty.
  EXPECT_FALSE(LauncherDetection::FindInstalledLauncher(launcher, dir));
  EXPECT_EQ(dir, L"");

  // The local machine's key needs its folder to exist; the launcher is then found there.
  CopyChild(L"D:\\hklm\\VarnelLauncher.exe");
  SetInstPath(HKEY_LOCAL_MACHINE, L"SOFTWARE\\VarnelLauncher", L"D:\\hklm");
  EXPECT_TRUE(LauncherDetection::FindInstalledLauncher(launcher, dir));
  EXPECT_EQ(launcher, L"D:\\hklm\\VarnelLauncher.exe");

  CopyChild(L"D:\\appdata\\VarnelLauncher.exe");
  WriteLauncherIni(AppData() + L"\\VarnelLaucher.ini", L"D:\\appdata\\VarnelLauncher.exe");
  EXPECT_TRUE(LauncherDetection::FindInstalledLauncher(launcher, dir));
  // The app-data INI now outranks the local machine's key.
  EXPECT_EQ(dir, L"D:\\appdata");

  // A current-user folder without a launcher still becomes the folder; detection goes on.
  SetInstPath(HKEY_CURRENT_USER, L"Software\\VarnelLauncher", L"D:\\empty");
  // Cleared so the call starts from an empty folder.
  dir.clear();
  EXPECT_TRUE(LauncherDetection::FindInstalledLauncher(launcher, dir));
  // The empty current-user folder does not end detection: the app-data launcher is still returned.
  EXPECT_EQ(launcher, L"D:\\appdata\\VarnelLauncher.exe");

  CopyChild(L"D:\\hkcu\\VarnelLauncher.exe");
  SetInstPath(HKEY_CURRENT_USER, L"Software\\VarnelLauncher", L"D:\\hkcu");
  EXPECT_TRUE(LauncherDetection::FindInstalledLauncher(launcher, dir));
  // A current-user folder that holds the launcher outranks the app-data INI.
  EXPECT_EQ(launcher, L"D:\\hkcu\\VarnelLauncher.exe");
  EXPECT_EQ(dir, L"D:\\hkcu");

  // A documents INI naming a missing file is skipped; one naming a launcher wins.
  WriteLauncherIni(Docs() + L"\\VarnelLauncher\\VarnelLaucher.ini", L"D:\\gone\\VarnelLauncher.exe");
  EXPECT_TRUE(LauncherDetection::FindInstalledLauncher(launcher, dir));
  // The documents INI naming a missing file leaves the current-user result in place.
  EXPECT_EQ(dir, L"D:\\hkcu");
  CopyChild(L"D:\\docs\\VarnelLauncher.exe");
  WriteLauncherIni(Docs() + L"\\VarnelLauncher\\VarnelLaucher.ini", L"D:\\docs\\VarnelLauncher.exe");
  EXPECT_TRUE(LauncherDetection::FindInstalledLauncher(launcher, dir));
  // A documents INI naming a real launcher outranks every other place, giving the order documents,
  // current user, app data, local machine.
  EXPECT_EQ(launcher, L"D:\\docs\\VarnelLauncher.exe");
  EXPECT_EQ(dir, L"D:\\docs");
}

// A path counts as the launcher only when it is a file named "VarnelLauncher.exe", whichever
// road found it: a folder, another program's file or a folder of the launcher's name do not.
TEST_F(InstallStepsTest, OnlyALauncherFileIsALauncher) {
  // A folder without the launcher, another program, and a folder that only carries the launcher's
  // file name are the three false leads.
  FileUtils::CreateDirectoryTree(L"D:\\Games\\澜铭聚峰\\bin");
  CopyChild(L"D:\\other\\tool.exe");
  FileUtils::CreateDirectoryTree(L"D:\\named\\VarnelLauncher.exe");
  const std::wstring ini = Docs() + L"\\VarnelLauncher\\VarnelLaucher.ini";
  FileUtils::CreateDirectoryTree(FileUtils::GetParentDir(ini));
  std::wstring launcher, dir;
  for (const wchar_t* named : {L"D:\\Games\\澜铭聚峰", L"D:\\other\\tool.exe", L"D:\\named\\VarnelLauncher.exe"}) {
    // Both INI places name the same lead, so neither can supply a launcher.
    WriteLauncherIni(ini, named);
    WriteLauncherIni(AppData() + L"\\VarnelLaucher.ini", named);
    EXPECT_FALSE(LauncherDetection::FindInstalledLauncher(launcher, dir)) << jf::ToUtf8(named);
    // launcher stays empty on failure, so no earlier path leaks into the result.
    EXPECT_EQ(launcher, L"");
  }
  SetInstPath(HKEY_CURRENT_USER, L"Software\\VarnelLauncher", L"D:\\named");
  SetInstPath(HKEY_LOCAL_MACHINE, L"SOFTWARE\\VarnelLauncher", L"D:\\named");
  // Registry folders whose VarnelLauncher.exe is a folder are refused too.
  EXPECT_FALSE(LauncherDetection::FindInstalledLauncher(launcher, dir));
  EXPECT_EQ(launcher, L"");
}

// The removal itself refuses a folder that holds no launcher when it runs: nothing there is
// ended or deleted.
TEST_F(InstallStepsTest, RemovalRefusesAFolderWithoutItsLauncher) {
  // Both folders get a save file and a settings file that removal must leave alone.
  for (const wchar_t* folder : {L"D:\\mine", L"D:\\dirnamed"}) {
    FileUtils::CreateDirectoryTree(std::wstring(folder) + L"\\bin");
    WriteWin(std::wstring(folder) + L"\\bin\\my-save.dat", "mine");
    WriteWin(std::wstring(folder) + L"\\GameSettings.ini", "mine");
  }
  // D:\dirnamed gets an entry with the launcher's name, but it is a folder, not a file.
  FileUtils::CreateDirectoryTree(L"D:\\dirnamed\\VarnelLauncher.exe");
  PROCESS_INFORMATION pi = RunSleeping(CopyChild(L"D:\\mine\\tool.exe"), L"D:\\mine");
  ASSERT_NE(pi.hProcess, nullptr);
  // The empty folder is tried too; each call must return false.
  for (const wchar_t* folder : {L"D:\\mine", L"D:\\dirnamed", L""}) {
    EXPECT_FALSE(OldInstallRemoval::EndProcessAndDelFile(folder)) << jf::ToUtf8(folder);
  }
  // A zero-time wait that times out shows the child in D:\mine is still running.
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the user's program was ended";
  // The test ends its own child, waits up to two seconds for it, and closes both handles.
  TerminateProcess(pi.hProcess, 0);
  WaitForSingleObject(pi.hProcess, 2000);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  for (const std::wstring& folder : std::vector<std::wstring>{L"D:\\mine", L"D:\\dirnamed"}) {
    EXPECT_EQ(ReadWin(folder + L"\\bin\\my-save.dat"), "mine");
    EXPECT_EQ(ReadWin(folder + L"\\GameSettings.ini"), "mine");
  }
}

TEST_F(InstallStepsTest, LongRegistryFolderIsReadWhole) {
  // The folder is 1503 characters, far past MAX_PATH's 260, so a reader with a fixed path buffer
  // would cut it.
  std::wstring folder = L"D:\\" + std::wstring(1500, L'a');
  SetInstPath(HKEY_CURRENT_USER, L"Software\\VarnelLauncher", folder);
  std::wstring launcher, dir;
  // No launcher lives there, so detection fails, yet dir must hold the whole folder.
  EXPECT_FALSE(LauncherDetection::FindInstalledLauncher(launcher, dir));
  EXPECT_EQ(dir, folder);
}

TEST_F(InstallStepsTest, LauncherIniFilesAreUtf16WithTheirMarkAndTheRunValueFollowsInHiddenMode) {
  InstallSteps::WriteLauncherIni(L"D:\\jf", false);
  const std::wstring exe = L"D:\\jf\\VarnelLauncher.exe";
  for (const std::wstring& ini : {AppData() + L"\\VarnelLaucher.ini", Docs() + L"\\VarnelLauncher\\VarnelLaucher.ini"}) {
    std::string bytes = ReadWin(ini);
    ASSERT_GE(bytes.size(), 2u) << jf::ToUtf8(ini);
    // "\xFF\xFE" is the UTF-16 little-endian byte order mark; Utf16 gives the keys' bytes in the
    // same encoding for the searches below.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_NE(bytes.find(Utf16(L"InstallPath=" + exe)), std::string::npos);
    EXPECT_NE(bytes.find(Utf16(L"SouiInstallPath=" + exe)), std::string::npos);
  }
  EXPECT_EQ(CommonUtils::GetAutoRun(InstallSteps::kRunValueName), L"");
  InstallSteps::WriteLauncherIni(L"D:\\jf", true);  // no value yet: none written
  EXPECT_EQ(CommonUtils::GetAutoRun(InstallSteps::kRunValueName), L"");
  // An existing run value with quotes and --auto; GetAutoRun reads back only the program path, as
  // the next expectation shows.
  CommonUtils::SetAutoRun(InstallSteps::kRunValueName, L"\"C:\\old\\VarnelLauncher.exe\" --auto");
  InstallSteps::WriteLauncherIni(L"D:\\jf", false);
  // Outside hidden mode the existing value still names the old launcher.
  EXPECT_EQ(CommonUtils::GetAutoRun(InstallSteps::kRunValueName), L"C:\\old\\VarnelLauncher.exe");
  InstallSteps::WriteLauncherIni(L"D:\\jf", true);
  // Hidden mode with a value present rewrites it to the new launcher.
  EXPECT_EQ(CommonUtils::GetAutoRun(InstallSteps::kRunValueName), exe);
}

TEST_F(InstallStepsTest, PreferenceAndTgIdFilesWithLongPathsUntruncated) {
  // The folder is 3 + 120 + 1 + 120 + 3 = 247 characters; with \preference.ini the file path is
  // 262, past MAX_PATH's 260.
  std::wstring dir = L"D:\\" + std::wstring(120, L'p') + L"\\" + std::wstring(120, L'q') + L"\\jf";
  FileUtils::CreateDirectoryTree(dir);
  EXPECT_TRUE(InstallSteps::WritePreference(dir, false));
  // Plain bytes with CRLF line ends, StartupWithOS 0 or 1.
  EXPECT_EQ(ReadWin(dir + L"\\preference.ini"), "[Config]\r\nStartupWithOS=0\r\n");
  mkdir((d_ + "/jf").c_str(), 0755);
  EXPECT_TRUE(InstallSteps::WritePreference(L"D:\\jf", true));
  EXPECT_EQ(ReadWin(L"D:\\jf\\preference.ini"), "[Config]\r\nStartupWithOS=1\r\n");
  // D:\new\jf was not made beforehand, so WriteTgId has to make it.
  EXPECT_TRUE(InstallSteps::WriteTgId(L"D:\\new\\jf", L"渠道7"));
  // The three-byte UTF-8 byte order mark comes first, then the id in UTF-8.
  EXPECT_EQ(ReadWin(L"D:\\new\\jf\\tg.id"), "\xEF\xBB\xBF" "\xE6\xB8\xA0\xE9\x81\x93" "7");
  // '|' is not allowed in a Windows name, so the write fails and returns false.
  EXPECT_FALSE(InstallSteps::WriteTgId(L"D:\\a|b", L"x"));
}

TEST_F(InstallStepsTest, MiniLogIsRemovedOnlyWithLogSettingOne) {
  std::wstring logDir = CommonUtils::GetModuleDir() + L"\\MiniLog";
  // The folder and a log file are made again before each setting; only setting 1 removes the
  // folder.
  for (int setting : {0, 2, 1}) {
    FileUtils::CreateDirectoryTree(logDir);
    WriteWin(logDir + L"\\x.jfelog", "x");
    InstallSteps::CleanMiniLog(setting);
    EXPECT_EQ(ExistsWin(logDir), setting != 1) << setting;
  }
  // A log folder that is a link goes itself; the folder it leads to keeps its files.
  mkdir((d_ + "/logs").c_str(), 0755);
  WriteHost(d_ + "/logs/keep.txt", "k");
  // logDir is now a host symbolic link to d_/logs.
  ASSERT_EQ(symlink((d_ + "/logs").c_str(), Host(logDir).c_str()), 0);
  InstallSteps::CleanMiniLog(1);
  EXPECT_FALSE(ExistsWin(logDir));
  // Removes the link in case CleanMiniLog left it, so the target's file is read through its own
  // path.
  unlink(Host(logDir).c_str());
  EXPECT_EQ(ReadHost(d_ + "/logs/keep.txt"), "k");
}

TEST_F(InstallStepsTest, OtherGameShortcutTargetsTheGameProgramInItsFolder) {
  InstallSteps::CreateOtherGameShortcuts(L"D:\\jf");
  std::wstring link = CommonUtils::GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY) + L"\\远岚秘境.lnk";
  std::string bytes = ReadWin(link);
  ASSERT_FALSE(bytes.empty());
  EXPECT_NE(bytes.find(jf::ToUtf8(L"D:\\jf\\")), std::string::npos);
}

TEST_F(InstallStepsTest, RunAndWaitReportsStartErrorsExitCodesAndGivesUpWhenCancelled) {
  std::wstring child = CopyChild(L"D:\\bin\\child.exe");
  // A missing program is reported through startError; there is no process to wait on.
  InstallSteps::RunResult missing = InstallSteps::RunProcessAndWait(L"D:\\bin\\none.exe", L"none.exe", nullptr);
  EXPECT_EQ(missing.startError, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // The child exits with the code given in its exit= argument.
  InstallSteps::RunResult done = InstallSteps::RunProcessAndWait(child, child + L" /S exit=7", nullptr);
  EXPECT_EQ(done.startError, 0u);
  EXPECT_EQ(done.exitCode, 7u);
  // Set from another thread after 50 ms, long before the child's hour of sleep ends.
  std::atomic<bool> cancel{false};
  std::thread later([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    cancel = true;
  });
  // The child would outlast the suite's limit: coming back at all is giving up.
  InstallSteps::RunResult given = InstallSteps::RunProcessAndWait(child, child + L" sleep=3600000", &cancel);
  later.join();
  EXPECT_TRUE(given.cancelled);
  // Ends any child left under D:\bin, whether or not giving up ended it, so no hour-long process
  // outlives the test.
  for (DWORD pid : OldInstallRemoval::FindProcessesInDir(L"D:\\bin")) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    TerminateProcess(process, 0);
    WaitForSingleObject(process, 2000);
    CloseHandle(process);
  }
}

TEST_F(InstallStepsTest, OldInstallIsStoppedAndItsFilesRemoved) {
  std::wstring exe = CopyChild(L"D:\\jf\\VarnelLauncher.exe");
  // keep.txt is not one of the install's files and must survive the removal.
  for (const char* name : {"tmupdate.ini", "uninst.exe", "Launcher.ini", "tg.id", "preference.ini",
                           "GameSettings.ini", "keep.txt"}) {
    WriteHost(d_ + "/jf/" + name, "x");
  }
  mkdir((d_ + "/jf/bin").c_str(), 0755);
  WriteHost(d_ + "/jf/bin/a.dll", "x");
  mkdir((d_ + "/jf/patch").c_str(), 0755);
  PROCESS_INFORMATION pi = RunSleeping(exe, L"D:\\jf");
  ASSERT_NE(pi.hProcess, nullptr);
  // The path through bin\.. names D:\jf itself, where the launcher child is the single match.
  EXPECT_EQ(OldInstallRemoval::FindProcessesInDir(L"D:\\jf\\bin\\..").size(), 1u);
  // Another case is another folder on this file system, there or not.
  EXPECT_TRUE(OldInstallRemoval::FindProcessesInDir(L"D:\\JF").empty());
  // Making D:\JF on the host does not change that: it stays a folder apart from D:\jf.
  mkdir((d_ + "/JF").c_str(), 0755);
  EXPECT_TRUE(OldInstallRemoval::FindProcessesInDir(L"D:\\JF").empty());
  EXPECT_TRUE(OldInstallRemoval::FindProcessesInDir(L"D:\\j").empty());    // a folder, not a prefix

  // The folder holds a launcher file, so removal goes ahead: it ends the child and deletes the
  // install's files.
  EXPECT_TRUE(OldInstallRemoval::EndProcessAndDelFile(L"D:\\jf"));
  // The child must have ended within two seconds.
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 2000), WAIT_OBJECT_0);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  EXPECT_TRUE(OldInstallRemoval::FindProcessesInDir(L"D:\\jf").empty());
  // The bin and patch folders, the launcher and GameSettings.ini are gone; keep.txt stays.
  EXPECT_FALSE(HostExists(d_ + "/jf/bin"));
  EXPECT_FALSE(HostExists(d_ + "/jf/patch"));
  EXPECT_FALSE(HostExists(d_ + "/jf/VarnelLauncher.exe"));
  EXPECT_FALSE(HostExists(d_ + "/jf/GameSettings.ini"));
  EXPECT_TRUE(HostExists(d_ + "/jf/keep.txt"));
}

}  // namespace
