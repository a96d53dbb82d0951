// The old runtime's message-box style and result codes, and the file-dialog flag bits, with helpers to split a style.
#pragma once

namespace vorn::ui {

// Buttons (style bits 0-2).
constexpr int vbOKOnly = 0;
constexpr int vbOKCancel = 1;
constexpr int vbAbortRetryIgnore = 2;
constexpr int vbYesNoCancel = 3;
constexpr int vbYesNo = 4;
constexpr int vbRetryCancel = 5;

// Icons (style bits 4-6).
constexpr int vbCritical = 16;
constexpr int vbQuestion = 32;
constexpr int vbExclamation = 48;
constexpr int vbInformation = 64;

// Default button (style bits 8-9).
constexpr int vbDefaultButton1 = 0;
constexpr int vbDefaultButton2 = 256;
constexpr int vbDefaultButton3 = 512;

// Results.
constexpr int vbOK = 1;
constexpr int vbCancel = 2;
constexpr int vbAbort = 3;
constexpr int vbRetry = 4;
constexpr int vbIgnore = 5;
constexpr int vbYes = 6;
constexpr int vbNo = 7;

// File-dialog flags as the callers pass them (4100 = hide read-only + file must exist).
constexpr int cdlOFNReadOnly = 0x1;
constexpr int cdlOFNOverwritePrompt = 0x2;
constexpr int cdlOFNHideReadOnly = 0x4;
constexpr int cdlOFNNoChangeDir = 0x8;
constexpr int cdlOFNPathMustExist = 0x800;
constexpr int cdlOFNFileMustExist = 0x1000;
constexpr int cdlOFNCreatePrompt = 0x2000;

// Parts of a style value; bits the runtime had beyond these (modality, foreground) are ignored.
constexpr int msgButtons(int style)
{
    return style & 0x7;
}
constexpr int msgIcon(int style)
{
    return style & 0x70;
}
constexpr int msgDefaultButton(int style)
{
    return style & 0x300;
}
// 0-based position of the default button.
constexpr int msgDefaultIndex(int style)
{
    return msgDefaultButton(style) >> 8;
}

} // namespace vorn::ui
