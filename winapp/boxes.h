// The program's message boxes and questions, all titled "ROVA Olex Help".
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "core/frontend.h"

namespace dedevuru::win {

inline constexpr const wchar_t* kBoxTitle = L"ROVA Olex Help";

// A box with one OK button; a warning icon when warning.
void ShowMessage(HWND owner, const std::wstring& text, bool warning);

// A warning box offering buttons (ButtonBits) in the order Yes, OK, No,
// Abort, All, the first the default; Escape and the close box answer
// window::EscapeAnswer(). With a help topic it has a Help button
// (and F1) that calls help and leaves the box open.
Answer Ask(HWND owner, const std::wstring& text, unsigned buttons, int helpTopic,
           const std::function<void(int)>& help);

}  // namespace dedevuru::win
