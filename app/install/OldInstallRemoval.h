// Stopping a launcher that runs from the folder of the earlier install (where the launcher was
// found) and removing that install's files before the installer runs again. What the removal
// ends and deletes is written once, above EndProcessAndDelFile.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class OldInstallRemoval {
 public:
  // Refused (false, nothing touched) unless the folder holds the launcher at this moment: it
  // was found in a file that anyone may write, and may have changed since.
  static bool EndProcessAndDelFile(const std::wstring& oldInstallDir);
  // Ids of the processes the removal ends (wholeTree: the folder holds only the install).
  static std::vector<DWORD> FindProcessesToEnd(const std::wstring& installDir, bool wholeTree);
  // Ids of the other processes whose image lies under folder + "\" (directly in the folder
  // only, when `directly`); the text compared without case, the folder by its identity; none
  // for an empty folder.
  static std::vector<DWORD> FindProcessesInDir(const std::wstring& folder, bool directly = false);
  // A drive's root, a folder the system names for itself or for the user, or a folder above
  // one of those: the install shares it with everything else there.
  static bool HoldsMoreThanAnInstall(const std::wstring& folder);

 private:
  // Ends the processes to end; true when every one of them could be handled.
  static bool EndProcesses(const std::wstring& installDir, bool wholeTree);
};
