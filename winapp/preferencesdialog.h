// The Olex preferences dialog ("OlexPrefFrm"): modal to the main window,
// filled from a form; OK writes the entries back into it.
#pragma once

#include <windows.h>

#include <functional>

#include "window/preferences.h"

namespace dedevuru::win {

// Runs the dialog; true on OK (form holds the entries), false on Cancel,
// Escape or the close box (form untouched). help(20) on Help and F1.
bool RunPreferencesDialog(HWND owner, window::PreferencesForm& form, const std::function<void(int)>& help);

}  // namespace dedevuru::win
