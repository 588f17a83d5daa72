// The pieces of GPX text: escaped UTF-8 element text from code page 1252,
// decimal degrees and UTC times.
#pragma once

#include <string>
#include <string_view>

#include "core/pointsink.h"

namespace dedevuru {

// The namespace of this program's GPX extensions, declared on the root with
// the prefix "olex": what Olex says of a block that GPX has no element for,
// one element per Olex keyword ("Linjefarge", "Rutetype", "Plottsett").
inline constexpr const char* kOlexNamespace = "urn:x-dedevuru:olex:1";

// Appends text (code page 1252) as UTF-8 with the characters XML reserves
// escaped; control characters, which XML cannot hold, become spaces and set
// *blanked (when given).
void AppendXmlText(std::string& out, std::string_view text, bool* blanked = nullptr);

// An extensions element with the given parts of style (nothing when it
// gives none), text as AppendXmlText writes it.
void AppendStyleExtensions(std::string& out, const BlockStyle& style, bool* blanked = nullptr);

// Decimal degrees of an angle in radians with nine decimals: a millionth of
// a minute, the finest step of an Olex position, still tells apart.
void AppendDegrees(std::string& out, double radians);

// "YYYY-MM-DDThh:mm:ssZ" of a day count (whole seconds, rounded).
void AppendIsoTime(std::string& out, double dayCount);

}  // namespace dedevuru
