/*
 * Finds a launcher that is already installed by trying, in order, the INI in the common documents
 * folder, HKCU, the INI in the common application-data folder and HKLM. Each candidate path is
 * accepted only after IsLauncherFile checks the entry on disk. The first place that passes fills
 * launcherPath and installDir.
 */
#include "app/install/LauncherDetection.h"

#include <vector>

#include <shlobj.h>

#include "commonlib/util/PathText.h"
#include "commonlib/util/CommonUtils.h"
#include "commonlib/util/FileUtils.h"

const wchar_t LauncherDetection::kLauncherExe[] = L"VarnelLauncher.exe";
// The launcher's own spelling of its INI file.
const wchar_t LauncherDetection::kIniName[] = L"VarnelLaucher.ini";
const wchar_t LauncherDetection::kIniSection[] = L"VarnelCom-Launcher";

bool LauncherDetection::IsLauncherFile(const std::wstring& path) {
  // The comparison uses std::wstring's ==, which is case-sensitive, so "varnellauncher.exe" is
  // rejected.
  if (FileUtils::GetFileName(path) != kLauncherExe) return false;
  // Read from the entry itself, never opened: a link or a special file is no launcher.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

bool LauncherDetection::FromIni(const std::wstring& iniPath, std::wstring& launcherPath, std::wstring& installDir) {
  // The buffer holds 2048 wide characters, so a longer value comes back cut off.
  std::vector<wchar_t> text(2048);
  GetPrivateProfileStringW(kIniSection, L"InstallPath", L"", text.data(), static_cast<DWORD>(text.size()),
                           iniPath.c_str());
  std::wstring path(text.data());
  if (path.empty() || !IsLauncherFile(path)) return false;
  launcherPath = path;
  // installDir is the folder that holds the normalized launcher path.
  installDir = NormalizeAndGetParentDir(path);
  return true;
}

bool LauncherDetection::FromRegistry(HKEY root, const wchar_t* subKey, bool folderMustExist,
                                     std::wstring& launcherPath, std::wstring& installDir) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = REG_NONE;
  DWORD size = 0;
  std::wstring folder;
  if (RegQueryValueExW(key, L"InstPath", nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ &&
      size > 0) {
    // Sized from the value itself, so a long folder is read whole.
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
    DWORD got = static_cast<DWORD>((data.size() - 1) * sizeof(wchar_t));
    if (RegQueryValueExW(key, L"InstPath", nullptr, &type, reinterpret_cast<LPBYTE>(data.data()), &got) ==
            ERROR_SUCCESS &&
        type == REG_SZ) {
      // The count read may include the stored terminator, so the text is cut at the first null.
      folder.assign(data.data(), got / sizeof(wchar_t));
      size_t nul = folder.find(L'\0');
      if (nul != std::wstring::npos) folder.resize(nul);
    }
  }
  RegCloseKey(key);
  if (folder.empty()) return false;
  installDir = folder;
  // Only the HKLM lookup asks for the folder to exist before the launcher file is checked.
  if (folderMustExist && !FileUtils::IsFileExist(folder)) return false;
  std::wstring exe = folder + L"\\" + kLauncherExe;
  if (!IsLauncherFile(exe)) return false;
  launcherPath = exe;
  return true;
}

bool LauncherDetection::FindInstalledLauncher(std::wstring& launcherPath, std::wstring& installDir) {
  launcherPath.clear();
  std::wstring documents = CommonUtils::GetSpecialFolderPath(CSIDL_COMMON_DOCUMENTS);
  // An empty special-folder path skips that INI rather than looking under the drive root.
  if (!documents.empty() &&
      FromIni(documents + L"\\VarnelLauncher\\" + kIniName, launcherPath, installDir)) {
    return true;
  }
  if (FromRegistry(HKEY_CURRENT_USER, L"Software\\VarnelLauncher", false, launcherPath, installDir)) return true;
  std::wstring appData = CommonUtils::GetSpecialFolderPath(CSIDL_COMMON_APPDATA);
  if (!appData.empty() && FromIni(appData + L"\\" + kIniName, launcherPath, installDir)) return true;
  return FromRegistry(HKEY_LOCAL_MACHINE, L"SOFTWARE\\VarnelLauncher", true, launcherPath, installDir);
}
