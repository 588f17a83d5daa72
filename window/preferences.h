// The Olex preferences dialog's logic: what it shows and what OK stores.
// The dialog keeps no state of its own: every showing starts from the
// settings, and only OK writes them back.
#pragma once

#include <string>

namespace dedevuru {
struct Settings;
}

namespace dedevuru::window {

// The track colours in the order of the list (a list position is the colour
// number): "Black", "Blue", "Brown", "Green", "Purple", "Red", "Yellow".
constexpr int kTrackColours = 7;
const char* TrackColourName(int index);

// The dialog's fields as a shell shows and edits them (texts in UTF-8).
struct PreferencesForm {
    std::string wptLayers;  // "&Waypoint Layer(s)"
    std::string trkLayers;  // "T&rackpoint Layer(s)"
    int colour = 0;         // "Track &Colour": position in the list, 0 to 6
    bool wptsOnly = false;  // "Write as &Single Route Only"
    bool unixFile = false;  // "Write as &Unix format file"
    bool trkTimes = false;  // "Write &times of track points"
    bool operator==(const PreferencesForm&) const = default;
};

// The form for the stored settings: a colour name that is no list item in
// any letter case selects "Black".
PreferencesForm PreferencesFromSettings(const Settings& settings);
// OK: the layer texts exactly as typed (in code page 1252), the colour as
// spelled in the list ("Black" for a position outside it), the line end LF
// for a Unix file, else CR LF.
void StorePreferences(const PreferencesForm& form, Settings& settings);

}  // namespace dedevuru::window
