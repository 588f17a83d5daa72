// Binds the Convert action to the real conversion runs.
#include "convert/driver.h"
#include "convert/gpxtoolex.h"
#include "convert/olextogpx.h"
#include "convert/olextorova.h"
#include "convert/rovatoolex.h"

namespace dedevuru {

ConvertRuns DefaultRuns() {
    return ConvertRuns{
        [](Context& ctx, const std::string& source, const std::string& target) {
            return OlexToRova(ctx, source, target);
        },
        [](Context& ctx, const std::string& source, const std::string& target) {
            return RovaToOlex(ctx, source, target);
        },
        nullptr,
        [](Context& ctx, const std::string& source, const std::string& target) {
            return OlexToGpx(ctx, source, target);
        },
        [](Context& ctx, const std::string& source, const std::string& target) {
            return GpxToOlex(ctx, source, target);
        }};
}

}  // namespace dedevuru
