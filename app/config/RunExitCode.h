// The exit code of a hidden run: a calling program has no window to look at, so each kind of
// failure ends the process with a code of its own (README lists them), and so does a second
// instance, which installs nothing. A run starts as one that did not finish: only the install's
// success sets 0, so a run closed from outside is never taken for installed. A windowed run
// ends with 0.
#pragma once

#include <atomic>

class RunExitCode {
 public:
  enum Code {
    kSuccess = 0,
    kNoInstallFolder = 2,    // no usable install folder
    kNetworkFailed = 3,      // installer information or download failed in every round
    kDigestWrong = 4,        // the download does not match its MD5 digest
    kInstallFailed = 5,      // the installer could not start or ended with an error
    kFolderNotWritable = 6,  // the download folder cannot be created or written, or its disk is full
    kSkinNotLoaded = 7,      // the window's skin could not be built (a window's run shows a box, then 1)
    kAnotherCopyRuns = 8,    // another copy of the installer runs: this one did nothing
    kClosedBeforeEnd = 9,    // closed from outside before the install succeeded
  };

  // How the run ends; the last one set wins. Any thread (the install worker sets the success).
  static void Set(Code code);
  static Code Get();

 private:
  static std::atomic<Code> s_code;
};
