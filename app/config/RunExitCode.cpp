#include "app/config/RunExitCode.h"

RunExitCode::Code RunExitCode::s_code = RunExitCode::kClosedBeforeEnd;

void RunExitCode::Set(Code code) { s_code = code; }

RunExitCode::Code RunExitCode::Get() { return s_code; }
