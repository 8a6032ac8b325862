#include "app/install/OldInstallRemoval.h"

#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>
#include <set>

#include "app/install/AppLog.h"
#include "app/install/LauncherDetection.h"
#include "commonlib/util/CommonUtils.h"
#include "commonlib/util/FileUtils.h"

namespace {

const wchar_t kFile[] = L".\\app\\install\\OldInstallRemoval.cpp";

// The install's own: its two folders, deleted with everything in them, and its files.
const wchar_t* const kOldTrees[] = {L"bin", L"patch"};
const wchar_t* const kOldFiles[] = {L"VarnelLauncher.exe", L"tmupdate.ini",   L"uninst.exe",      L"Launcher.ini",
                                    L"tg.id",              L"preference.ini", L"GameSettings.ini"};

// The folders the system names for itself and for the user.
const int kSystemFolders[] = {CSIDL_WINDOWS,          CSIDL_SYSTEM,          CSIDL_PROGRAM_FILES,
                              CSIDL_PROGRAM_FILESX86, CSIDL_PROFILE,         CSIDL_DESKTOPDIRECTORY,
                              CSIDL_PERSONAL,         CSIDL_APPDATA,         CSIDL_LOCAL_APPDATA,
                              CSIDL_COMMON_APPDATA,   CSIDL_COMMON_DOCUMENTS, CSIDL_COMMON_DESKTOPDIRECTORY};

}  // namespace

bool OldInstallRemoval::HoldsMoreThanAnInstall(const std::wstring& folder) {
  if (FileUtils::IsSameFolder(folder, FileUtils::PathInFolder(folder, L".."))) return true;  // a root
  for (int csidl : kSystemFolders) {
    std::wstring level = FileUtils::CanonicalFolder(CommonUtils::GetSpecialFolderPath(csidl));
    while (!level.empty()) {
      if (FileUtils::IsSameFolder(level, folder)) return true;
      const std::wstring up = FileUtils::CanonicalFolder(FileUtils::PathInFolder(level, L".."));
      if (up == level) break;
      level = up;
    }
  }
  return false;
}

std::vector<DWORD> OldInstallRemoval::FindProcessesToEnd(const std::wstring& installDir, bool wholeTree) {
  if (wholeTree) return FindProcessesInDir(installDir);
  std::vector<DWORD> found = FindProcessesInDir(installDir, true);
  for (const wchar_t* tree : kOldTrees) {
    std::vector<DWORD> below = FindProcessesInDir(FileUtils::PathInFolder(installDir, tree));
    found.insert(found.end(), below.begin(), below.end());
  }
  return found;
}

std::vector<DWORD> OldInstallRemoval::FindProcessesInDir(const std::wstring& folder, bool directly) {
  std::vector<DWORD> found;
  if (folder.empty()) return found;
  std::wstring prefix = FileUtils::PathInFolder(FileUtils::CanonicalFolder(folder), L"");
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return found;
  PROCESSENTRY32W entry = PROCESSENTRY32W();
  entry.dwSize = sizeof(entry);
  const DWORD self = GetCurrentProcessId();
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == self) continue;
    std::wstring image = CommonUtils::GetProcessImagePath(entry.th32ProcessID);
    // The text is compared without case, as the system's paths are; whether the image's
    // folder of that length is this folder is the file system's answer (another case may be
    // another folder on it).
    if (image.size() >= prefix.size() && _wcsnicmp(image.c_str(), prefix.c_str(), prefix.size()) == 0 &&
        (!directly || image.find(L'\\', prefix.size()) == std::wstring::npos) &&
        FileUtils::IsSameFolder(image.substr(0, prefix.size()), folder)) {
      found.push_back(entry.th32ProcessID);
    }
  }
  CloseHandle(snapshot);
  return found;
}

bool OldInstallRemoval::EndProcesses(const std::wstring& installDir, bool wholeTree) {
  // A process that is found again after it was handled, or one that cannot be ended,
  // ends the loop: searching on would find it for ever.
  std::set<DWORD> handled;
  for (;;) {
    std::vector<DWORD> pids = FindProcessesToEnd(installDir, wholeTree);
    auto next = std::find_if(pids.begin(), pids.end(), [&](DWORD pid) { return handled.count(pid) == 0; });
    if (next == pids.end()) return true;
    DWORD pid = *next;
    handled.insert(pid);
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    if (process == nullptr) return false;
    bool ended = WaitForSingleObject(process, 100) == WAIT_OBJECT_0;
    if (!ended) ended = TerminateProcess(process, 0) != FALSE;
    if (ended) WaitForSingleObject(process, 1000);
    JF_APP_LOG(kLogInfo, kFile, L"TerminateProcess, pid:%u", static_cast<unsigned>(pid));
    CloseHandle(process);
    if (!ended) return false;
  }
}

// What the removal touches. It ends the other processes whose image lies below the folder
// (their path begins with the folder and a backslash); but where the folder holds more than
// the install (HoldsMoreThanAnInstall), only those whose image lies directly in the folder or
// below its "bin" and "patch": the programs of everything else there are the user's. It
// deletes "bin" and "patch" with everything in them (a link there is removed, never walked)
// and the files of kOldFiles directly in the folder; nothing else.
bool OldInstallRemoval::EndProcessAndDelFile(const std::wstring& installDir) {
  JF_APP_LOG(kLogInfo, kFile, L"EndProcessAndDelFile, path:%s", installDir.c_str());
  if (!FileUtils::IsAbsolutePath(installDir) ||
      !LauncherDetection::IsLauncherFile(FileUtils::PathInFolder(installDir, LauncherDetection::kLauncherExe))) {
    JF_APP_LOG(kLogInfo, kFile, L"EndProcessAndDelFile refused, no launcher in:%s", installDir.c_str());
    return false;
  }
  CommonUtils::EnableDebugPrivilege();
  EndProcesses(installDir, !HoldsMoreThanAnInstall(installDir));
  for (const wchar_t* tree : kOldTrees) FileUtils::DeleteDirectoryTree(FileUtils::PathInFolder(installDir, tree));
  for (const wchar_t* name : kOldFiles) FileUtils::DeleteFileRetry(FileUtils::PathInFolder(installDir, name), 0);
  JF_APP_LOG(kLogInfo, kFile, L"EndProcessAndDelFile end");
  return true;
}
