// GPX identification; see gpxidentify.h.
#include "formats/gpx/gpxidentify.h"

#include <string>

namespace dedevuru::gpx {

bool Identify(std::string_view head) {
    // UTF-16 text of the markup is ASCII with a zero byte beside each
    // character: without the zeros it reads as the single-byte forms do.
    std::string text;
    text.reserve(head.size());
    for (char c : head)
        if (c != '\0') text.push_back(c);
    std::string_view s = text;
    for (std::string_view bom : {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"})
        if (s.substr(0, bom.size()) == bom) s.remove_prefix(bom.size());
    // Past the declaration, comments and processing instructions, the
    // first element's name.
    for (;;) {
        const std::size_t lt = s.find('<');
        if (lt == std::string_view::npos || s.substr(0, lt).find_first_not_of(" \t\r\n") != std::string_view::npos)
            return false;
        s.remove_prefix(lt + 1);
        if (s.substr(0, 1) == "?" || s.substr(0, 1) == "!") {
            const bool comment = s.substr(0, 3) == "!--";
            const std::size_t end = comment ? s.find("-->") : s.find('>');
            if (end == std::string_view::npos) return false;
            s.remove_prefix(end + (comment ? 3 : 1));
            continue;
        }
        const std::size_t nameEnd = s.find_first_of(" \t\r\n/>");
        std::string_view name = s.substr(0, nameEnd);
        const std::size_t colon = name.rfind(':');
        if (colon != std::string_view::npos) name.remove_prefix(colon + 1);
        return name == "gpx";
    }
}

}  // namespace dedevuru::gpx
