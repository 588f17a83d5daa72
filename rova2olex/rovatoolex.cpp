// TEMPORARY placeholder until the ROVA reader lands; replaced by the real run.
#include "rovatoolex.h"
namespace dedevuru {
int32_t RovaToOlex(ConvContext&, const std::string&, const std::string&) { return rc::SourceTypeNotSupported; }
}  // namespace dedevuru
