// ChartState: what one build of the result charts leaves for the chart window, the property editor and the
// export: the property matrix read from Gph.stp, the series names, the data and headers of each chart, and the
// current chart and DAP set.
#pragma once
#include "platform/value/Variant.h"
#include <QString>
#include <cstdint>
#include <vector>

namespace vorn::charts {

// The two chart sets.
enum class ChartLevel : int16_t { Bpu = 0, Pag1 = 1 };

// Property indices of a chart line (columns of MtxGphPrpty).
namespace prp {
inline constexpr int PrpSpare0 = 0, PrpChtTy = 1, PrpChtTitle = 2, PrpShowLegend = 3, PrpStacking = 4, PrpLegPos = 5,
                     PrpAxisYTitle = 6, PrpVSclMax = 7, PrpColColrs = 8, PrpAxisYTitleOrnt = 9, PrpChtTitleFntSz = 10,
                     PrpDataSrsInRow = 11, PrpPlotSngl = 12, PrpAxisYTitleFntNam = 13, PrpAxisYFntSz = 14,
                     PrpVSclMin = 15, PrpVSclMajDiv = 16, PrpAxisXFntSz = 17, PrpChtFlag = 18, PrpChtTitleFntNam = 19,
                     PrpChtTitleLoc = 20, PrpChtTitleFntSty = 21, PrpAxisYTitleFntSty = 22, PrpChtFrmSty = 23,
                     PrpPlotFrmSty = 24, PrpChtTitleOrnt = 25, PrpChtFotnotTitle = 26, PrpChtFotnotFntNam = 27,
                     PrpChtFotnotFntSz = 28, PrpChtFotnotFntSty = 29, PrpChtFotnotOrnt = 30, PrpShowData = 31,
                     PrpChtFotnotLoc = 32, PrpTickXSty = 33, PrpTickYSty = 34, PrpAxisXTitleFntNam = 35,
                     PrpAxisXTitleFntSty = 36, PrpAxisXTitle = 37, PrpPattern = 38;
inline constexpr int kCount = 39;
} // namespace prp

// The number of charts a build fills.
inline constexpr int kChartCount = 9;

struct ChartState {
    vb::VArray MtxGphPrpty;              // (chart 0 .. iGphLnCnt - 2, property 0..38); Empty cells for missing fields
    int16_t iGphLnCnt = 1;               // lines of Gph.stp, its header included
    int16_t iCrntGph = 0;                // chart shown
    int16_t iGphDAP = 0;                 // DAP set shown (row of MtxDAP)
    vb::VArray VctrGphSrsLbls;           // (chart): series names joined by ","
    std::vector<vb::Variant> ArrGphData; // per chart: (year, unit, DAP set, column), column 0 the unit's id
    std::vector<vb::Variant> ArrGphHdrs; // per chart: one header per column
    double vChartSize = 6415;            // base width of the chart in twips
    // The set the lists hold (SelectedGraphDisplay of their build): its pictures go to its own folder.
    ChartLevel level = ChartLevel::Bpu;
    // The DAP sets of the build (MtxDAP as it was), listed by the window.
    vb::Variant MtxDAP;
    // The study the build was made for, the year of its figures and the level its units are of ("Gmina").
    QString sBDSId;
    QString year;
    QString unitLevel;
    // Serial of the build, so that a window sees that the lists were replaced.
    int buildSerial = 0;

    // Per chart and DAP set: the result cells without value (Null) of the year drawn that its figures leave out.
    std::vector<std::vector<qint64>> lacking;
    // Module arrays kept beside the lists.
    vb::Variant ArrGphYldPct, ArrGphYllPct, ArrGphIDalyPct, ArrGphPDalyPct, ArrGphRates, ArrGphAgePct;

    // Property k of chart `chart` (Empty when the matrix has no such cell).
    vb::Variant property(int chart, int k) const;
    vb::Variant &propertyRef(int chart, int k);
    int chartCount() const { return iGphLnCnt - 1; }
};

} // namespace vorn::charts
