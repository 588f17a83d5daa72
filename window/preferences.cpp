// The Olex preferences dialog's logic; see preferences.h.
#include "window/preferences.h"

#include "core/cp1252.h"
#include "core/context.h"
#include "core/vocabulary.h"

namespace dedevuru::window {

namespace {
// In colour index order, so a list position is the colour number.
const char* const kColours[kTrackColours] = {"Black", "Blue", "Brown", "Green", "Purple", "Red", "Yellow"};
}  // namespace

const char* TrackColourName(int index) { return kColours[index >= 0 && index < kTrackColours ? index : 0]; }

PreferencesForm PreferencesFromSettings(const Settings& s) {
    PreferencesForm f;
    f.wptLayers = Cp1252ToUtf8(s.WptLayers);
    f.trkLayers = Cp1252ToUtf8(s.TrkLayers);
    f.colour = ColourIndex(s.TrkColour);
    f.wptsOnly = s.WptsOnly;
    f.unixFile = !s.LineEnd.empty() && s.LineEnd[0] == '\n';
    f.trkTimes = s.TrkTimes;
    return f;
}

void StorePreferences(const PreferencesForm& f, Settings& s) {
    s.WptLayers = Utf8ToCp1252(f.wptLayers);
    s.TrkLayers = Utf8ToCp1252(f.trkLayers);
    s.TrkColour = TrackColourName(f.colour);
    s.WptsOnly = f.wptsOnly;
    s.LineEnd = f.unixFile ? "\n" : "\r\n";
    s.TrkTimes = f.trkTimes;
}

}  // namespace dedevuru::window
