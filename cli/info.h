// dedevuru info: what Olex and ROVA files hold, counted the way a conversion
// counts, as text or as JSON.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/frontend.h"

namespace dedevuru {

// Summarises each file on out (text, or one JSON object per line); a file
// that cannot be read is also reported on errors and the others still run.
// Returns 0, or the return code (& 0xFF) of the last file that failed; when
// out cannot be written, says why on errors and returns 21 at once.
// limits: the switches the command read from its environment.
int RunInfo(const std::vector<std::string>& files, bool json, Clock& clock, const Limits& limits,
            std::FILE* out = stdout, std::FILE* errors = stderr);

}  // namespace dedevuru
