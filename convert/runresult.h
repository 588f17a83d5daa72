// The result of a conversion run (core/runresult.h), where the runs' callers
// have always found it.
#pragma once

#include "core/runresult.h"
