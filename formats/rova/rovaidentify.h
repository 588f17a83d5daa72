// Whether the first bytes of a file speak for a ROVA text file.
#pragma once

#include <cstddef>
#include <string_view>

namespace dedevuru::rova {

// The offset in head (the first bytes of a file) of the first line that
// speaks for ROVA, or npos: a header or record line, one of the letters
// H I S M U F W T R alone or followed by a blank, tab or comma. The data
// ends at a byte 1A.
std::size_t Identify(std::string_view head);

}  // namespace dedevuru::rova
