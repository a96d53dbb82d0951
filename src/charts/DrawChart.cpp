// DrawChart: the property matrix and the chart data applied to the chart model, step by step in a fixed order
// (chart type, series-in-rows and fill style are set twice; the later step wins).
#include "charts/DrawChart.h"
#include "platform/value/Runtime.h"
#include "platform/value/VbError.h"
#include "results/ResultLookups.h"

namespace vorn::charts {

using chart::ChartModel;
using vb::Variant;
using vb::VArray;

namespace {

// The footnote of the shipped chart definitions, true only of a study's first year.
constexpr const char *kFirstYearWords = "First year of the study";

// Exact and case-sensitive: "true" or a Boolean True does not count, whereas B takes whatever
// toBool accepts. The two can therefore differ on the same property.
bool isTrueText(const Variant &v)
{
    return v.isString() && v.toString() == QLatin1String("True");
}

int C(const Variant &v)
{
    return vb::CInt(v);
}
// The detour through single precision is kept in the result, so font sizes carry Single rounding
// although the model stores more digits.
double S(const Variant &v)
{
    return double(vb::CSng(v));
}
double D(const Variant &v)
{
    return vb::CDbl(v);
}
bool B(const Variant &v)
{
    return v.toBool();
}
// Null is caught here and becomes an empty text, so a missing title or label does not reach CStr.
QString T(const Variant &v)
{
    return v.isNull() ? QString() : vb::CStr(v);
}

// Entry j, "r,g,b", colours series j, and entries are parted by ";". Without colours the fills
// stay as they are. Since rgb lives outside the loop, a short entry keeps the rest from the one
// before: "10,20,30;40" gives series 2 the colour 40,20,30.
void fillColours(const Variant &colours, ChartModel &model)
{
    if (colours.isEmpty() || (colours.isString() && colours.toString().isEmpty()))
        return;
    const QStringList entries = vb::CStr(colours).split(QLatin1Char(';'));
    int rgb[3] = {0, 0, 0};
    for (int j = 1; j <= int(entries.size()); ++j) {
        // Tested before the entry is read, so surplus entries are ignored even when malformed. A
        // trailing ";" as in "1,2,3;" passes with one series, but with two the empty second entry
        // raises a type mismatch.
        if (j > model.seriesCount())
            break;
        const QString &entry = entries[j - 1];
        if (entry.isEmpty())
            throw vb::VbError(vb::err::TypeMismatch);
        const QStringList parts = entry.split(QLatin1Char(','));
        if (parts.size() > 3)
            throw vb::VbError(vb::err::SubscriptOutOfRange);
        for (int i = 0; i < int(parts.size()); ++i)
            rgb[i] = vb::CInt(Variant(parts[i]));
        model.series(j).fill = chart::Rgb{rgb[0], rgb[1], rgb[2]};
    }
}

// The result cells without value the chart shown leaves out, for the DAP set shown.
qint64 lackingCells(const ChartState &state)
{
    // A negative index turns into a huge size_t, fails the bounds test and gives 0 like any other
    // index out of range.
    const size_t k = size_t(state.iCrntGph), d = size_t(state.iGphDAP);
    return k < state.lacking.size() && d < state.lacking[k].size() ? state.lacking[k][d] : 0;
}

} // namespace

// Joins the known parts with ", ", for example "Study A1, year 2004, by Gmina" and then the DAP
// set's text. Study and year drop out when empty; the level is always named.
QString chartSubject(const ChartState &state)
{
    QStringList parts;
    if (!state.sBDSId.isEmpty())
        parts << QStringLiteral("Study ") + state.sBDSId;
    if (!state.year.isEmpty())
        parts << QStringLiteral("year ") + state.year;
    const QString level = !state.unitLevel.isEmpty()        ? state.unitLevel
                          : state.level == ChartLevel::Pag1 ? QStringLiteral("PAG1")
                                                            : QStringLiteral("BPU");
    parts << QStringLiteral("by ") + level;
    if (state.MtxDAP.isArray()) {
        const VArray &dap = state.MtxDAP.array();
        const int d = state.iGphDAP;
        // The row and the column bound are checked before GetDap reads the matrix; when they do
        // not fit, the text simply ends without a DAP part.
        if (dap.rank() == 2 && d >= dap.lbound(1) && d <= dap.ubound(1) && dap.ubound(2) >= 4)
            parts << GetDap(dap, d);
    }
    return parts.join(QStringLiteral(", "));
}

QString chartCaption(const ChartState &state)
{
    return QStringLiteral("Burden Of Disease with DAP Values: ") + chartSubject(state);
}

// Changes the model in place and reports errors in the outcome instead of throwing them. A failure
// midway leaves the earlier steps applied, with complete not set, so callers have to look at the
// outcome before relying on the model.
DrawOutcome DrawChart(ChartState &state, ChartModel &model)
{
    DrawOutcome out;
    const int k = state.iCrntGph;
    // Reads a property of the current chart; a cell the matrix lacks comes back Empty, and the
    // conversions below then decide what it means.
    auto P = [&](int i) { return state.property(k, i); };
    try {
        // 1. Caption.
        out.caption = chartCaption(state);
        chart::ChartAxis &x = model.axis[0];
        chart::ChartAxis &y = model.axis[1];
        chart::ChartAxis &y2 = model.axis[2];
        // 2. Axes and plot.
        y.hide = false;
        model.chartLong = 1;
        x.hide = false;
        y2.hide = true;
        model.plotSingle1 = 1.0f;
        model.plotSingle2 = float(S(P(prp::PrpPlotSngl)));
        model.dataSeriesInRow = false;
        x.tickStyle = C(P(prp::PrpTickXSty));
        y.tickStyle = C(P(prp::PrpTickYSty));
        y2.tickStyle = 0;
        x.gridStyle = 0;
        // Chart 6 alone gets grid lines on the value axis.
        y.gridStyle = k == 6 ? 3 : 0;
        y2.gridStyle = 0;
        // 3. Value axis, fonts and the category axis.
        y.minimum = D(P(prp::PrpVSclMin));
        y.majorDivision = C(P(prp::PrpVSclMajDiv));
        y.title.font.name = T(P(prp::PrpAxisYTitleFntNam));
        x.title.text = T(P(prp::PrpAxisXTitle));
        x.title.font.style = C(P(prp::PrpAxisXTitleFntSty));
        x.title.font.name = T(P(prp::PrpAxisXTitleFntNam));
        x.title.font.size = S(P(prp::PrpAxisXFntSz));
        y.labelFont.name = T(P(prp::PrpAxisYTitleFntNam));
        y.title.font.size = S(P(prp::PrpAxisYFntSz));
        // Labels and title of the value axis share one size property and one font name, so
        // changing either property alters both.
        y.labelFont.size = S(P(prp::PrpAxisYFntSz));
        y.title.font.style = C(P(prp::PrpAxisYTitleFntSty));
        model.chartFlag = B(P(prp::PrpChtFlag));
        model.chartFlag2 = true;
        x.labelFont.size = S(P(prp::PrpAxisXFntSz));
        x.labelFont.style = C(P(prp::PrpAxisXTitleFntSty));
        x.labelFont.name = T(P(prp::PrpAxisXTitleFntNam));
        // 4. Chart type and title.
        model.chartType = C(P(prp::PrpChtTy));
        model.title.text = T(P(prp::PrpChtTitle));
        model.title.font.size = S(P(prp::PrpChtTitleFntSz));
        model.title.font.name = T(P(prp::PrpChtTitleFntNam));
        model.title.font.style = C(P(prp::PrpChtTitleFntSty));
        // 5. Frames, title layout and footnote.
        model.chartFrameStyle = C(P(prp::PrpChtFrmSty));
        model.plotFrameStyle = C(P(prp::PrpPlotFrmSty));
        model.title.orientation = C(P(prp::PrpChtTitleOrnt));
        // The footnote says whose figures these are, on the screen and on every picture and printout; the
        // definitions' own footnote follows, but for the words that named the first year whatever year is drawn.
        model.footnote.text = chartSubject(state);
        // Only a footnote that consists wholly of those words, in any case, is dropped; a longer
        // one that contains them stays.
        if (const QString own = T(P(prp::PrpChtFotnotTitle)).trimmed();
            !own.isEmpty() && own.compare(QLatin1String(kFirstYearWords), Qt::CaseInsensitive) != 0)
            model.footnote.text += QStringLiteral("  ") + own;
        // A chart over cells without value says how many its figures lack.
        if (const qint64 n = lackingCells(state); n > 0)
            model.footnote.text += (model.footnote.text.isEmpty() ? QString() : QStringLiteral("  "))
                                   + QStringLiteral("These figures lack %1 result cell%2 without value.")
                                         .arg(n)
                                         .arg(n == 1 ? QString() : QStringLiteral("s"));
        model.footnote.font.name = T(P(prp::PrpChtFotnotFntNam));
        model.footnote.font.size = S(P(prp::PrpChtFotnotFntSz));
        model.footnote.font.style = C(P(prp::PrpChtFotnotFntSty));
        model.footnote.orientation = C(P(prp::PrpChtFotnotOrnt));
        model.footnote.location = C(P(prp::PrpChtFotnotLoc));
        model.title.location = C(P(prp::PrpChtTitleLoc));
        // 6. Stacking and legend.
        model.stacking = B(P(prp::PrpStacking));
        y.title.text = T(P(prp::PrpAxisYTitle));
        model.legendLocation = C(P(prp::PrpLegPos));
        model.showLegend = B(P(prp::PrpShowLegend));
        // There is no other branch: without the text "True" the model keeps the legend size it
        // had.
        if (isTrueText(P(prp::PrpShowLegend)))
            model.legendFontSize = 11;
        model.chartLong = 1;
        // 7. Value axis title orientation.
        y.title.orientation = C(P(prp::PrpAxisYTitleOrnt));
        // 8. Series styles, for the series the chart has before its new figures.
        for (int i = 1; i <= model.seriesCount(); ++i) {
            model.series(i).labelLocation = 0;
            model.series(i).brushStyle = 1;
        }
        // 9. Value axis maximum: 0 (Empty counts as 0) is an automatic scale.
        const Variant vmax = P(prp::PrpVSclMax);
        // Emptiness is tested first, so D is not called on an Empty cell. On an automatic scale
        // y.maximum keeps its former value.
        if (vmax.isEmpty() || D(vmax) == 0)
            y.autoScale = true;
        else {
            y.autoScale = false;
            y.maximum = D(vmax);
        }
        // 10. Figures.
        if (k < 0 || size_t(k) >= state.ArrGphData.size())
            throw vb::VbError(vb::err::SubscriptOutOfRange);
        const VArray &data = state.ArrGphData[size_t(k)].array();
        if (data.rank() != 4)
            throw vb::VbError(vb::err::SubscriptOutOfRange);
        // Both are highest indexes, not counts: there are n + 1 units, and m figure columns once
        // the id in column 0 is left out.
        const int n = data.ubound(2);
        const int m = data.ubound(4);
        const int dap = state.iGphDAP;
        auto value = [&](int r, int c) { return D(data(0, r, dap, c)); };
        auto label = [&](int r) { return T(data(0, r, dap, 0)); };
        if (m != 1) {
            // Units become rows and figure columns become series positions: n = 4 and m = 3 give 5
            // rows by 3 columns. The size is set before the cells, and the model counts from 1
            // where the array counts from 0.
            model.setSize(2, 2, n + 1, m);
            model.dataSeriesInRow = B(P(prp::PrpDataSrsInRow));
            for (int r = 0; r <= n; ++r) {
                for (int c = 1; c <= m; ++c)
                    model.setData(r + 1, c, value(r, c));
                model.setRowLabel(r + 1, 1, label(r));
            }
        } else {
            model.chartType = C(P(prp::PrpChtTy));
            // With one figure column the table is turned: n = 4 gives one row of 5 columns, a
            // column per unit. The value joins the unit's label, so id "12" with 3.5 reads
            // "12(3.50)".
            model.setSize(2, 2, 1, n + 1);
            for (int r = 0; r <= n; ++r) {
                model.setData(1, r + 1, value(r, 1));
                model.setColumnLabel(r + 1, 1,
                                     label(r) + QStringLiteral("(")
                                         + vb::Format(data(0, r, dap, 1), QStringLiteral("0.00"))
                                         + QStringLiteral(")"));
            }
            model.dataSeriesInRow = B(P(prp::PrpDataSrsInRow));
        }
        // 11. Series names.
        model.chartLong = 1;
        if (m == 1) {
            // The single row holds the series name only when the series lie in rows; otherwise a
            // blank overwrites any label left from an earlier chart.
            model.setRowLabel(1, 1, isTrueText(P(prp::PrpDataSrsInRow)) ? T(state.VctrGphSrsLbls(k)) : QString());
            model.setRowLabel(1, 2, QString());
        } else {
            // For these two charts the names follow the number of columns and are written back to
            // the state, so its later readers see them too. With other column counts the stored
            // names stay.
            if (k == 7 || k == 8) {
                if (m == 2)
                    state.VctrGphSrsLbls(k) = Variant(QStringLiteral("Group I,Group II"));
                else if (m == 3)
                    state.VctrGphSrsLbls(k) = Variant(QStringLiteral("Group I,Group II,Group III"));
            }
            // The comma is the separator, so a series name cannot contain one.
            const QStringList names = T(state.VctrGphSrsLbls(k)).split(QLatin1Char(','));
            for (int c = 1; c <= int(names.size()); ++c)
                model.setColumnLabel(c, 1, names[c - 1]); // more names than columns: 9
            model.setRowLabel(1, 2, QString());
        }
        // 12. Fill colours.
        fillColours(P(prp::PrpColColrs), model);
        // 13. Fill style.
        const int pattern = C(P(prp::PrpPattern));
        // Replaces the style set in step 8 and also reaches series that did not exist at that
        // point.
        for (int i = 1; i <= model.seriesCount(); ++i)
            model.series(i).brushStyle = pattern;
        // 14. Size and data grid.
        out.showGrid = isTrueText(P(prp::PrpShowData));
        if (out.showGrid) {
            // The grid takes its room from the chart: a base width of 6415 gives 5915 with the
            // grid and 8915 without.
            model.width = state.vChartSize - 500;
            VArray g({{0, n}, {0, m}});
            for (int r = 0; r <= n; ++r)
                for (int c = 0; c <= m; ++c)
                    g(r, c) = data(0, r, dap, c);
            out.grid = g;
            out.headers = size_t(k) < state.ArrGphHdrs.size() ? state.ArrGphHdrs[size_t(k)] : Variant();
        } else
            model.width = state.vChartSize + 2500;
        // Set last, so it is true only when every step ran through.
        out.complete = true;
    } catch (const vb::VbError &e) {
        out.error = vb::errorDescription(e);
    } catch (const std::exception &e) {
        out.error = vb::errorDescription(vb::asVbError(e));
    }
    return out;
}

DrawOutcome redrawChart(ChartState &state, ChartModel &model)
{
    // The first outcome is dropped on purpose of the second pass: step 8 works on the series count
    // found on entry, so series that the first pass added get their label location only in the
    // second.
    DrawChart(state, model);
    return DrawChart(state, model);
}

} // namespace vorn::charts
