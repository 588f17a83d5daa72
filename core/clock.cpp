// The system clock of the front ends.
#include <chrono>

#include "core/frontend.h"

namespace dedevuru {

double SystemClock::UtcNow() const {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return static_cast<double>(ms) / 86400000.0 + 25569.0;
}

}  // namespace dedevuru
