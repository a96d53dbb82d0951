// The setup file Vorn.stp as a whole: openfile reads every section into the settings, Write_To_Vorn_Stp rewrites it.
#pragma once
#include "platform/ui/Notice.h"
#include "setup/VornSettings.h"
#include <QString>
#include <vector>

namespace vorn {

// The icons of the setup file's notices.
inline constexpr ui::Severity kMsgCritical = ui::Severity::Critical;
inline constexpr ui::Severity kMsgExclamation = ui::Severity::Exclamation;
inline constexpr ui::Severity kMsgInformation = ui::Severity::Information;

struct OpenFileResult {
    // Every section was read and the constant tables ([OAIGD], the TAV and ZEV life tables) were loaded.
    // Equal to the settings' stpLoaded after the call.
    bool complete = false;
    // The study database named in [VORN] exists and its name has the form "*.???" (the main window's reply).
    bool reply = true;
    std::vector<ui::Notice> notices; // in the order they arose
};

// Reads setupFilePath(s) into s. The constant tables come first ([OAIGD]), the life tables when the
// "[LIFE TABLE]" section is met. A missing constant table or a read error is reported in the notices and
// leaves s.stpLoaded false (which blocks every rewrite), but never ends the program; settings read before a
// read error stay, the rest keep their values. Defaults applied while reading: NleadingCauses 10 when the
// file gives none, LtRadix 1.0 when empty or 0, XMAX 100 when 0, an empty table-name setting its default.
OpenFileResult openfile(VornSettings &s);

struct WriteResult {
    bool written = false;
    std::vector<ui::Notice> notices;
};

// Rewrites the whole setup file from s, first line "[VORN]", lines ended by CR LF, through a temporary
// file renamed over the old one. Refuses (nothing written, a notice) when s.stpLoaded is false, when a
// constant table is not held (or [OAIGD] has not exactly 36 rows), or when a Sprague panel cannot be read
// back from the existing file as 5 rows. Before
// writing it replaces, in s too, IMINMAXAGE 0 by 45, IMAXMAXAGE 0 by 85, an empty vFiveYrChoice by 0 and an
// empty vUprAgeIntvl by 1.
WriteResult Write_To_Vorn_Stp(VornSettings &s);

// The text Write_To_Vorn_Stp would write (panels given), for checks and tests.
QString composeSetupText(const VornSettings &s, const std::vector<vb::Variant> &panels);

// The first line of the setup file ("" when it is missing or unreadable); the initialiser shows its progress
// bar only when this is exactly "[VORN]".
QString firstLineOfSetupFile(const VornSettings &s);

// The notice of a run-time error met while reading: error 52 "Please check Path", any other its description.
ui::Notice noticeForReadError(int number, const QString &description);

// Name test of openfile: the database name has the form "*.???".
bool hasDatabaseNameForm(const QString &fileName);

} // namespace vorn
