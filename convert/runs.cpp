// Binds the Convert action to the two real conversion runs.
#include "convert/driver.h"
#include "convert/olextorova.h"
#include "convert/rovatoolex.h"

namespace dedevuru {

ConvertRuns DefaultRuns() { return ConvertRuns{&OlexToRova, &RovaToOlex}; }

}  // namespace dedevuru
