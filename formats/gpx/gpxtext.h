// The pieces of GPX text: escaped UTF-8 element text from code page 1252,
// decimal degrees and UTC times.
#pragma once

#include <cstdint>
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

// The same text as AppendDegrees of the angle that units of 10^-5 minutes
// of arc are, made with integers: nine decimals of a unit are a third of a
// digit apart, never a tie.
void AppendDegreeUnits(std::string& out, int32_t units);

// "YYYY-MM-DDThh:mm:ssZ" of a day count (whole seconds, rounded).
void AppendIsoTime(std::string& out, double dayCount);
// The same of Unix seconds.
void AppendIsoSeconds(std::string& out, int64_t unixSeconds);

// AppendIsoSeconds for the many times of a track: the date is made again
// only when the day changes.
class IsoTimeText {
public:
    void Append(std::string& out, int64_t unixSeconds);

private:
    int64_t day_ = INT64_MIN;
    std::string date_;  // "YYYY-MM-DDT" of day_
};

}  // namespace dedevuru
