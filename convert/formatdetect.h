// Telling an Olex file from a ROVA file by its first bytes, as each format
// identifies itself (formats/olex/olexidentify.h, formats/rova/rovaidentify.h),
// and by its name when the bytes do not tell.
#pragma once

#include <string_view>

#include "convert/summary.h"

namespace dedevuru {

// head: the first bytes of the file (a few kilobytes are plenty).
// - the gzip signature 1F 8B: Olex, gzip-compressed (ROVA files are text);
// - XML whose first element is gpx: GPX;
// - otherwise the first line that speaks for one format decides: an Olex
//   keyword line ("Rute", "Plottsett", "Navn", "Linjefarge", "MTekst",
//   "Rutetype", "Mtype", "Fikspos", "Ferdig"), an Olex point line ending in
//   a symbol name, or a ROVA header or record line (one of the letters
//   H I S M U F W T R followed by a blank, tab or comma, or alone);
// - when no line does, the extension: ".gz" Olex gzip, ".olx" Olex, ".gpx"
//   GPX, and
//   anything else (".gps", ".txt" and unknown ones) ROVA, whose reader
//   passes over lines it does not know instead of failing on them.
FileFormat DetectFileFormat(std::string_view head, std::string_view path);

// The format the extension alone suggests (the fallback above).
FileFormat FormatFromExtension(std::string_view path);

}  // namespace dedevuru
