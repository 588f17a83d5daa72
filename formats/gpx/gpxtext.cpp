// GPX text pieces; see gpxtext.h.
#include "formats/gpx/gpxtext.h"

#include <cstdint>

#include "core/text/calendar.h"
#include "core/text/coordtext.h"
#include "core/text/cp1252.h"

namespace dedevuru {

// Builds the text pieces of a GPX document by appending to the caller's string. Text is escaped
// and converted in one pass that copies plain runs whole, and the style extensions use the same
// pass for their values. Degrees come from radians or from integer units; times come from day
// counts or Unix seconds and end in the same layout. IsoTimeText keeps the date between calls, so
// its object should live as long as the run of times.
void AppendXmlText(std::string& out, std::string_view text, bool* blanked) {
    std::size_t plain = 0;  // start of the run of bytes that need nothing
    // Copies the run before byte i and steps over i itself, which the caller then replaces. For
    // "A&B" flush(1) writes "A", the entity follows, and the append after the loop writes "B".
    auto flush = [&](std::size_t i) {
        out.append(text.substr(plain, i - plain));
        plain = i + 1;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F && c != '&' && c != '<' && c != '>' && c != '"') continue;
        flush(i);
        if (c == '&') {
            out.append("&amp;");
        } else if (c == '<') {
            out.append("&lt;");
        } else if (c == '>') {
            out.append("&gt;");
        } else if (c == '"') {
            out.append("&quot;");
        } else if (c < 0x20 || c == 0x7F) {
            out.push_back(' ');
            if (blanked) *blanked = true;
        } else {
            out.append(Cp1252ToUtf8(text.substr(i, 1)));
        }
    }
    out.append(text.substr(plain));
}

void AppendStyleExtensions(std::string& out, const BlockStyle& style, bool* blanked) {
    if (style.empty()) return;
    out.append("<extensions>");
    auto part = [&](const char* element, const std::string& text) {
        if (text.empty()) return;
        out.append("<olex:").append(element).push_back('>');
        AppendXmlText(out, text, blanked);
        out.append("</olex:").append(element).push_back('>');
    };
    part("Linjefarge", style.LineColour);
    part("Rutetype", style.RouteType);
    part("Plottsett", style.SetName);
    out.append("</extensions>");
}

void AppendDegrees(std::string& out, double radians) {
    AppendFixed(out, static_cast<long double>(radians) * RadToDeg, 9);
}

namespace {

// Digits are made lowest first and written out backwards, padded with zeros: 7 at width 2 gives
// "07". v must not be negative, as v % 10 would then give no digit.
void AppendDigits(std::string& out, int64_t v, int width) {
    char buf[24];
    int n = 0;
    do {
        buf[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0 || n < width);
    while (n > 0) out.push_back(buf[--n]);
}

}  // namespace

void AppendIsoTime(std::string& out, double dayCount) { AppendIsoSeconds(out, UnixSeconds(dayCount)); }

void AppendIsoSeconds(std::string& out, int64_t unix) {
    int64_t days = unix / 86400;
    int64_t secs = unix % 86400;
    // Division rounds towards zero, so times before 1970 need a step back: -1 gives day 0 and
    // second -1, corrected to day -1 and second 86399, which is 1969-12-31T23:59:59Z.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    int64_t year = 0;
    unsigned month = 0, day = 0;
    CivilFromDays(days + 25569, year, month, day);
    if (year < 0) year = 0;  // outside what a source can hold
    AppendDigits(out, year, 4);
    out.push_back('-');
    AppendDigits(out, month, 2);
    out.push_back('-');
    AppendDigits(out, day, 2);
    out.push_back('T');
    AppendDigits(out, secs / 3600, 2);
    out.push_back(':');
    AppendDigits(out, secs / 60 % 60, 2);
    out.push_back(':');
    AppendDigits(out, secs % 60, 2);
    out.push_back('Z');
}

void IsoTimeText::Append(std::string& out, int64_t unix) {
    int64_t day = unix / 86400;
    int64_t secs = unix % 86400;
    if (secs < 0) {
        secs += 86400;
        --day;
    }
    // The starting value INT64_MIN is no possible quotient by 86400, so the first call makes the
    // date.
    if (day != day_) {
        day_ = day;
        date_.clear();
        AppendIsoSeconds(date_, day * 86400);
        date_.resize(date_.size() - 9);  // "hh:mm:ssZ" off
    }
    const auto h = static_cast<unsigned>(secs / 3600), m = static_cast<unsigned>(secs / 60 % 60),
               s = static_cast<unsigned>(secs % 60);
    const char clock[9] = {static_cast<char>('0' + h / 10), static_cast<char>('0' + h % 10), ':',
                           static_cast<char>('0' + m / 10), static_cast<char>('0' + m % 10), ':',
                           static_cast<char>('0' + s / 10), static_cast<char>('0' + s % 10), 'Z'};
    out.append(date_).append(clock, sizeof clock);
}

void AppendDegreeUnits(std::string& out, int32_t units) {
    // units * 10^9 / (60 * 10^5) = units * 500 / 3, rounded: a remainder
    // of 2 is two thirds.
    uint64_t magnitude = units < 0 ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(units))
                                   : static_cast<uint64_t>(units);
    // The largest magnitude, 2^31, times 500 is about 1.07 * 10^12 and fits easily. One unit gives
    // 500 / 3 = 166 remainder 2, so 167, written as 0.000000167.
    magnitude *= 500;
    const uint64_t nano = magnitude / 3 + (magnitude % 3 == 2 ? 1 : 0);
    char buf[24];
    char* end = buf + sizeof buf;
    char* p = end;
    uint64_t r = nano;
    for (int k = 0; k < 9; ++k) {
        *--p = static_cast<char>('0' + r % 10);
        r /= 10;
    }
    *--p = '.';
    // Runs at least once, so a value below one degree still gets its "0" before the point.
    do {
        *--p = static_cast<char>('0' + r % 10);
        r /= 10;
    } while (r != 0);
    // The buffer is filled from its end, so the sign comes last; zero gets none.
    if (units < 0) *--p = '-';
    out.append(p, end);
}

}  // namespace dedevuru
