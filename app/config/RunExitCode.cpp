/*
 * Holds the run's exit code in an atomic starting at kClosedBeforeEnd.
 */
#include "app/config/RunExitCode.h"

std::atomic<RunExitCode::Code> RunExitCode::s_code{RunExitCode::kClosedBeforeEnd};

void RunExitCode::Set(Code code) { s_code.store(code); }

RunExitCode::Code RunExitCode::Get() { return s_code.load(); }
