// The test program takes the switches of its environment once, as the
// programs do in their main: ctest runs the threaded tests again with
// DEDEVURU_THREADS=1, every helper's work on the calling thread. The tests
// themselves set the context.
#include "core/context.h"
#include "core/io/pipeline.h"

namespace dedevuru {
namespace {

Limits Switches() {
    Limits limits;
    ReadEnvironmentSwitches(limits);
    return limits;
}

// Made on the main thread before the tests, which run there.
const ThreadLimit kThreads(Switches().Threads);

}  // namespace
}  // namespace dedevuru
