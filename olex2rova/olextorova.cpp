// TEMPORARY placeholder until the Olex reader lands; replaced by the real run.
#include "olextorova.h"
namespace dedevuru {
int32_t OlexToRova(ConvContext&, const std::string&, const std::string&) { return rc::SourceTypeNotSupported; }
}  // namespace dedevuru
