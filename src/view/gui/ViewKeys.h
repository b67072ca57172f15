/*
 * Turns a key event into one of the view's keys; the plus and minus on the numeric keypad are the
 * only ones kept apart from their main-keyboard codes.
 */
#pragma once
// The toolkit's key codes as the keys the view knows.
#include <wx/event.h>

#include "view/ViewInput.h"

// Any unlisted key gives ViewKey::Other, which OnKeyDown passes on with Skip.
inline ViewKey ViewKeyOf(const wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
        case WXK_F11: return ViewKey::F11;
        case WXK_F12: return ViewKey::F12;
        case WXK_PAGEUP: return ViewKey::PageUp;
        case WXK_PAGEDOWN: return ViewKey::PageDown;
        case WXK_NUMPAD_ADD: return ViewKey::KeypadPlus;
        case WXK_NUMPAD_SUBTRACT: return ViewKey::KeypadMinus;
        // Main and keypad arrows give the same key.
        case WXK_LEFT:
        case WXK_NUMPAD_LEFT: return ViewKey::Left;
        case WXK_RIGHT:
        case WXK_NUMPAD_RIGHT: return ViewKey::Right;
        case WXK_UP:
        case WXK_NUMPAD_UP: return ViewKey::Up;
        case WXK_DOWN:
        case WXK_NUMPAD_DOWN: return ViewKey::Down;
        // Either case of the letter counts as i.
        case 'i':
        case 'I': return ViewKey::LetterI;
        default: return ViewKey::Other;
    }
}
