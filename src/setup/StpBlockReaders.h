// Readers of the constant tables kept in the setup file: standard life tables, [OAIGD], the five Sprague panels.
#pragma once
#include "platform/value/Variant.h"
#include <QString>
#include <QStringList>

namespace vorn {

// The line that closes [OAIGD] and the panel block: exactly 27 hyphens.
inline constexpr const char *kStp27Hyphens = "---------------------------";
// The line the writer puts after the [OAIGD] header (skipped unread): 28 hyphens.
inline constexpr const char *kStp28Hyphens = "----------------------------";

inline constexpr const char *kHdrLifeTableTAV = "[Standard Life Table-TAV]";
inline constexpr const char *kHdrLifeTableZEV = "[Standard Life Table-ZEV]";
inline constexpr const char *kHdrLifeTableUser = "[User Defined Life Table]";
inline constexpr const char *kHdrOAIGD = "[OAIGD]";

// Each reader opens the setup file at stpPath anew, scans it from the first line and returns either the
// table (a two-dimensional vb::VArray (row, column) from 0 whose cells are the file's texts, untrimmed) or a
// 16-bit count telling the caller the block was incomplete. They show nothing and handle no error: a missing
// file (53), a read past the end of the file (62), a row without "|" (5), a "[BAI]:" line without ages (13)
// and "[EXF]:"/"[EXM]:" before "[BAI]:" (13) are thrown as vb::VbError.

// Life table named by its header: (0..n-1, 0..2) age, female, male when all three lines were recognised,
// else the count of recognised lines (0 also when the header is absent).
vb::Variant LoadStdLifeExp(const QString &stpPath, const QString &header);
// [OAIGD]: the table when it has exactly 36 rows, else the row count.
vb::Variant LoadOAIGD(const QString &stpPath);
// Rows between a start marker and an end marker (both trimmed, case-blind), every occurrence appended:
// the table when exactly 5 rows were counted, else the count.
vb::Variant FnReadStpBlock(const QString &stpPath, const QString &startMarker, const QString &endMarker);
// Panel k (LoadPanel0 to LoadPanel4): FnReadStpBlock(own header, following header) when the following header
// (for panel 4: an exact 27-hyphen line) exists in the file, else Empty.
vb::Variant LoadPanel(int k, const QString &stpPath); // k = 0..4

// Shared row syntax: cut at each "|"; a trailing "|" adds no cell; a line without "|" throws error 5.
QStringList splitStpRow(const QString &line);
// Header test of the block readers: trimmed, case-blind equality.
bool isStpHeader(const QString &line, const QString &header);

} // namespace vorn
