// Binds the Convert action to the two real conversion runs.
#include "driver.h"
#include "olextorova.h"
#include "rovatoolex.h"

namespace dedevuru {

ConvertRuns DefaultRuns() { return ConvertRuns{&OlexToRova, &RovaToOlex}; }

}  // namespace dedevuru
