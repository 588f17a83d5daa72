// Gives a widget its object name as it is made; tests find widgets by it.
#pragma once

namespace dedevuru::gui {

template <class W>
W* Named(W* w, const char* name) {
    w->setObjectName(name);
    return w;
}

}  // namespace dedevuru::gui
