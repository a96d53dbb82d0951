// KeyCodes: the key codes and shift states of the old key events, and their translation from Qt's keys.
#pragma once
#include <QtCore/qnamespace.h>

namespace vorn::ui {

// Key codes (KeyDown / KeyUp) and the character codes (KeyPress) that share their numbers.
namespace key {
constexpr int Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Escape = 27, Space = 32;
constexpr int PageUp = 33, PageDown = 34, End = 35, Home = 36;
constexpr int Left = 37, Up = 38, Right = 39, Down = 40, Insert = 45, Delete = 46;
constexpr int F1 = 112, F2 = 113, F4 = 115;
} // namespace key

// The property a control sets true while it holds an edit Esc takes back (a grid cell being typed, the F2 box):
// the window leaves that Esc to the control instead of closing.
inline constexpr const char *kOpenEditProperty = "vornOpenEdit";

// Shift states of the key and mouse events.
constexpr int ShiftMask = 1, CtrlMask = 2, AltMask = 4;

// The key code of a Qt key as the old key events numbered it (letters and digits as their capitals, F2 = 113,
// the keypad's digits 96-105 ...); 0: a key they had no code for.
constexpr int keyCodeOf(int k, Qt::KeyboardModifiers mods)
{
    if (mods & Qt::KeypadModifier) {
        if (k >= Qt::Key_0 && k <= Qt::Key_9)
            return 96 + (k - Qt::Key_0);
        switch (k) {
        case Qt::Key_Asterisk: return 106;
        case Qt::Key_Plus: return 107;
        case Qt::Key_Minus: return 109;
        case Qt::Key_Period: return 110;
        case Qt::Key_Slash: return 111;
        default: break;
        }
    }
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9))
        return k; // the same codes
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return key::F1 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return key::Back;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return key::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return key::Return;
    case Qt::Key_Shift: return key::Shift;
    case Qt::Key_Control: return key::Control;
    case Qt::Key_Alt: return key::Menu;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return key::Escape;
    case Qt::Key_Space: return key::Space;
    case Qt::Key_PageUp: return key::PageUp;
    case Qt::Key_PageDown: return key::PageDown;
    case Qt::Key_End: return key::End;
    case Qt::Key_Home: return key::Home;
    case Qt::Key_Left: return key::Left;
    case Qt::Key_Up: return key::Up;
    case Qt::Key_Right: return key::Right;
    case Qt::Key_Down: return key::Down;
    case Qt::Key_Insert: return key::Insert;
    case Qt::Key_Delete: return key::Delete;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 186;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 188;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 189;
    case Qt::Key_Period:
    case Qt::Key_Greater: return 190;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 222;
    default: return 0;
    }
}

// The shift state of Qt's modifiers.
constexpr int shiftStateOf(Qt::KeyboardModifiers mods)
{
    return (mods & Qt::ShiftModifier ? ShiftMask : 0) | (mods & Qt::ControlModifier ? CtrlMask : 0)
           | (mods & Qt::AltModifier ? AltMask : 0);
}

// A key that may run a command rather than type (a button's Alt key, a menu's shortcut, a function key): any
// key but the modifiers themselves, held with Alt, Ctrl or Meta, and F1 to F35.
constexpr bool commandKey(int k, Qt::KeyboardModifiers mods)
{
    if (k == Qt::Key_Alt || k == Qt::Key_Control || k == Qt::Key_Shift || k == Qt::Key_Meta || k == Qt::Key_AltGr)
        return false;
    return (mods & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) || (k >= Qt::Key_F1 && k <= Qt::Key_F35);
}

} // namespace vorn::ui
