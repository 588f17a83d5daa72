// Whether the first bytes of a file speak for a GPX document.
#pragma once

#include <string_view>

namespace dedevuru::gpx {

// head (the first bytes of a file, a few kilobytes) is XML, in UTF-8,
// UTF-16 or a single-byte encoding, with or without a byte order mark,
// whose first element is gpx (with any prefix).
bool Identify(std::string_view head);

}  // namespace dedevuru::gpx
