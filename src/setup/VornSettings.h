// VornSettings: the settings of the setup file Vorn.stp (the applied values every part reads) and their derived paths.
#pragma once
#include "platform/value/Variant.h"
#include <QString>
#include <array>
#include <cstdint>

namespace vorn {

// The one canonical name of the setup file, in the program folder.
inline constexpr const char *kSetupFileName = "Vorn.stp";

// Settings held in memory. The Preferences dialog edits a copy in its controls and applies it here;
// this struct is the live store, never the dialog. Members are named as the program names the setup
// variables (and, for the paths, the dialog boxes that show them).
struct VornSettings {
    // ---- not stored: where the setup file lives
    QString sCurDir; // program folder (no trailing separator)

    // ---- [VORN]: the study database
    QString txtwklocation; // database folder, kept without a trailing separator
    QString txtVORNObj;    // database file name, case kept as chosen
    QString sWkLocation;   // working folder (initial folder of File > Open); mirrors txtwklocation

    // ---- folders
    QString sStatOutPath; // [Statistical Output Path]; no trailing separator, joined, never concatenated
    QString sImpDataPath; // [ImportData Location Path]
    QString txtTempArea;  // [TEMPORARY AREA] temporary folder (backup of Vorn.stp by File > New)

    // ---- [Prefer]: any-type values, stored as read; each consumer applies its own default
    vb::Variant NleadingCauses = vb::Variant(int16_t(10)); // 10 when the file gives none
    vb::Variant LSumDecPlcs; // summary percentage column; consumer: above 0 its value, else 2
    vb::Variant RsltDecPlcs; // result grids
    vb::Variant RptDecPlcs;  // disability-weights view
    vb::Variant LDthDecPlcs; // deaths view
    vb::Variant LfTbDecPlcs; // life tables (stored as read; empty stays empty)
    vb::Variant LDaleDecPlcs = vb::Variant(int16_t(2)); // DALE grid, default 2
    vb::Variant ToolDecPlcs;                            // calculators; consumer: empty gives 2
    QString sLBussy;                                    // wave files; empty plays nothing
    QString sLSuccess;
    QString sLFailure;
    QString cmbVORNADW = QStringLiteral("DatADW"); // epidemiological input table

    // ---- [COLUMN WIDTH] (Long, twips); start values when vwc1 or vdc1 is 0 after reading
    int32_t vwc1 = 0, vwc2 = 0, vwc3 = 0;    // disability weights view        900/4000/800
    int32_t vdc1 = 0, vdc2 = 0, vdc3 = 0;    // deaths view                    900/4000/800
    int32_t Rdc1 = 0, Rdc2 = 0, Rdc3 = 0;    // result grids                   900/4000/800
    int32_t Rsc1 = 0, Rsc2 = 0, Rsc3 = 0;    // summary report grids           900/4000/800
    int32_t sicc1 = 0, sicc2 = 0, sicc3 = 0; // inputs: cause-of-death grid    900/4000/800
    int32_t siec1 = 0, siec2 = 0, siec3 = 0; // inputs: epidemiological grid   1000/1550/1550
    int32_t vpc1 = 0, vpc2 = 0, vpc3 = 0;    // population and deaths viewer   450/450/1200
    int32_t sscc1 = 0, sscc2 = 0, sscc3 = 0; // Study Setup grids              700/4500/700

    // ---- [LIFE TABLE]
    int16_t iLTSType = 1;  // 1 TAV, 2 user-defined, 3 ZEV
    vb::Variant MtxLTSTAV; // (0..n-1, 0..2): age, female, male; cells as text
    vb::Variant MtxLTSZEV;
    vb::Variant DatLts; // user-defined standard life table, or not an array
    // The user table the setup file held that failed the life-table checks: used nowhere, written back unchanged
    // until a table that passes replaces it.
    vb::Variant DatLtsRefused;

    // ---- [OAIGD]: open-interval coefficients (36 x 5, cells as text); the Sprague panels are not kept here,
    // their readers load them on demand
    vb::Variant ArrOAIGD;

    // ---- [ABGLTBL]: life-table tool
    double LtRadix = 1.0;  // 1.0 when empty or 0
    int16_t iLtMethod = 0; // 0 Standard, 1 Keyfitz, 2 Reed-Merrell, 3 Greville
    vb::Variant vKFlwrlmt; // Keyfitz limits (method 1)
    vb::Variant vKFupprlmt;
    vb::Variant vGreval; // Greville's c (method 3)

    // ---- [POPULATION PYRAMID]
    QString SCALE; // text, converted by the pyramid
    int32_t XMAJTICKS = 0;
    int32_t XMAX = 100; // 100 when 0

    // ---- exchange table names ([DCTTBLNM], [POPDCTTBLNM], [USRLTS], [INTPLTRTBLNM]); defaults when empty
    QString GRPDCTTBLNM = QStringLiteral("_DctBDMGrps");
    QString SGRPDCTTBLNM = QStringLiteral("_DctBDMSGrps");
    QString CLSTRDCTTBLNM = QStringLiteral("_DctBDMClstr");
    QString COBDCTTBLNM = QStringLiteral("_DctBDM");
    QString SQLADCTTBLNM = QStringLiteral("_DctBDMSqla");
    QString MAPDCTTBLNM = QStringLiteral("_MapBDMSqla");
    QString BPUTBLNM = QStringLiteral("_DctBPU");
    QString PAG1TBLNM = QStringLiteral("_DctPAG1");
    QString PAG2TBLNM = QStringLiteral("_DctPAG2");
    QString USRLTSTBLNM = QStringLiteral("USRLTS");
    QString POPTBLNM = QStringLiteral("POPDATA");
    QString DTHSTBLNM = QStringLiteral("DTHSDATA");
    QString BOTHTBLNM = QStringLiteral("TOTDATA");

    // ---- [MINMAX] (16-bit), 0 until set; the writer replaces 0 by 45 / 85 (in memory too)
    int16_t IMINMAXAGE = 0;
    int16_t IMAXMAXAGE = 0;

    // ---- [OPNCLSAGEINTVL], empty until set; the writer replaces empty by 0 / 1 (in memory too)
    vb::Variant vFiveYrChoice; // 0 "0 - 4", 1 "0 , 1 -4 ", 2 "0 , 1 , 2-4 "
    vb::Variant vUprAgeIntvl;  // 1 open last age group, 0 closed

    // ---- not stored
    int16_t iSampPct = 100;         // sample percentage, 100 at every initialisation
    bool frmVrnsetupLoaded = false; // the Preferences dialog has been shown at least once
    bool anyChangeforApply = false; // the dialog holds edits not yet applied; the initialiser resets it
    bool bAskShtNames = false;      // chart export asks the dialog to open its export page
    static constexpr int kGraphCount = 9;
    std::array<QString, kGraphCount> ArrGphShtNm; // chart export: sheet, start row, start column per chart
    std::array<int16_t, kGraphCount> ArrGphStRow{};
    std::array<int16_t, kGraphCount> ArrGphStCol{};
    QString sGphFlNm; // chart export workbook

    // True only after a complete, clean read of the setup file (or a complete set of defaults): the writer
    // refuses to rewrite the file otherwise, so a damaged or half-read file is never written over.
    bool stpLoaded = false;
};

// The largest number of decimal places a decimals setting may ask for (the program's decimals boxes take two
// digits).
inline constexpr int kMaxDecimalPlaces = 99;

// Why a value of NleadingCauses or of a decimals setting (RsltDecPlcs ... ToolDecPlcs) is refused; empty when it
// is taken. Empty is taken (the consumers' defaults apply); otherwise NleadingCauses is a whole number of causes
// from 1 to 32767 and a decimals setting a number from 0 to kMaxDecimalPlaces. The setup reader and the
// Preferences dialog apply the same rules.
QString leadingCausesFault(const vb::Variant &v);
QString decimalsFault(const vb::Variant &v);

// Start values of the 24 column widths, all at once.
void setColumnWidthDefaults(VornSettings &s);
// The initialiser's rule: the start values are given when vwc1 or vdc1 is 0. Returns true when it gave them.
bool applyColumnWidthStartValues(VornSettings &s);

// The standard life table of a life-table type: 1 MtxLTSTAV, 2 DatLts, 3 MtxLTSZEV; another type gives Empty.
vb::Variant standardLifeTable(const VornSettings &s, int type);

// Path of the setup file: program folder joined with "Vorn.stp".
QString setupFilePath(const VornSettings &s);
// The study database: folder joined with file name (both trimmed); empty when either is empty.
QString studyDatabasePath(const VornSettings &s);
// A file in the statistical-output folder; the program folder when that setting is empty.
QString statOutFilePath(const VornSettings &s, const QString &fileName);
// The folder a save dialog starts in: the statistical-output folder when one other than the program folder is set,
// else the open study's folder, where what is saved from the study belongs.
QString saveDialogFolder(const VornSettings &s);
// A folder setting as kept: trimmed, native separators to '/', no trailing separator (a root stays "/").
QString normaliseFolder(const QString &folder);

} // namespace vorn
