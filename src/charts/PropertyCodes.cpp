// PropertyCodes: the editor's lists and codes.
#include "charts/PropertyCodes.h"
#include "platform/value/Runtime.h"

namespace vorn::charts {

namespace {
QStringList items(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *t : texts)
        out << QString::fromLatin1(t);
    return out;
}
} // namespace

// An item's position is the code stored for it, apart from "2D Pie", so inserting or reordering
// items changes what the codes already in the matrix and in Gph.stp mean. New items belong at the
// end of a list.
QStringList choiceItems(ChoiceList list)
{
    switch (list) {
    case ChoiceList::ChartTypes:
        return items({"3D Bar", "2D Bar", "3D Line", "2D Line", "3D Area", "2D Area", "3D Step", "2D Step",
                      "3D Combination", "2D Combination", "2D Pie"});
    case ChoiceList::FontStyles: return items({"Regular", "Bold", "Italic", "Bold & Italic"});
    case ChoiceList::Orientations: return items({"Horizontal", "Vertical", "Up", "Down"});
    case ChoiceList::Locations:
        return items({"Top left", "Top", "Top Right", "Left", "Right", "Bottom left", "Bottom", "Bottom Right"});
    case ChoiceList::FontNames:
        return items({"Fixedsys",    "Terminal",        "Ms Serif",  "Ms Sans Serif", "Courier",      "Symbol",
                      "Small Fonts", "Modern",          "Fixed",     "FMPhonetic",    "Marlett",      "Arial",
                      "Courier New", "Times New Roman", "Wingdings", "Arial Black",   "ComicSans MS", "Impact",
                      "Verdana",     "Webdings",        "Tahoma"});
    case ChoiceList::TickStyles: return items({"None", "Center", "Inside", "Outside"});
    case ChoiceList::BrushStyles: return items({"Null", "Solid", "Pattern", "Hatched"});
    case ChoiceList::FrameStyles: return items({"Null", "Single Line", "Double Line", "Thick Inner", "Thick Outer"});
    case ChoiceList::DataLabelPositions:
        return items({"None", "Above Point", "Below Point", "Center", "Base", "Inside", "Outside", "Left", "Right"});
    case ChoiceList::FillPatterns:
        return items({"94 percent Fill", "88 percent Fill", "75 percent Fill", "50 percent Fill", "25 percent Fill",
                      "Bold Horizontal", "Bold Vertical", "Bold Down Diagonal", "Bold Up Diagonal", "Checks", "Weave",
                      "Horizontal", "Vertical", "Down Diagonal", "Up Diagonal", "Grid", "Trellis", "Inverted Trellis"});
    }
    return {};
}

std::optional<int> choiceCode(ChoiceList list, const QString &text)
{
    // The whole text must match, case included: "Bold" gives 1 among the font styles, "bold" gives
    // none.
    const int at = int(choiceItems(list).indexOf(text));
    if (at < 0)
        return std::nullopt;
    // "2D Pie" sits at position 10 but is stored as 14, so no item of the chart types has a code
    // from 10 to 13.
    return list == ChoiceList::ChartTypes && at == 10 ? 14 : at;
}

std::optional<int> itemOfCode(ChoiceList list, const vb::Variant &stored)
{
    if (stored.isNull() || stored.isArray())
        return std::nullopt;
    // An Empty cell counts as code 0 and therefore shows the first item, while Null and arrays
    // have been turned away above.
    const double code = stored.isEmpty() ? 0.0 : vb::Val(vb::CStr(stored));
    const int count = int(choiceItems(list).size());
    // This undoes choiceCode and must keep the same exception: for chart types 14 finds position
    // 10, and 10 finds nothing. A fraction such as 2.5 matches no item.
    for (int i = 0; i < count; ++i)
        if (double(list == ChoiceList::ChartTypes && i == 10 ? 14 : i) == code)
            return i;
    return std::nullopt;
}

QString numberText(const vb::Variant &stored)
{
    // Null, Empty and arrays all show as 0. Going through a double is what drops trailing zeros.
    const double v = stored.isNull() || stored.isEmpty() || stored.isArray() ? 0.0 : vb::Val(vb::CStr(stored));
    return vb::CStr(vb::Variant(v));
}

QString checkNumber(const QString &text, const NumberCheck &check)
{
    double v = 0;
    if (text.trimmed().isEmpty() || !vb::parseNumber(text, v))
        return QString::fromLatin1(check.notNumber);
    // The limit itself is refused: 19.5 passes and 20 does not. A null tooLarge switches this test
    // off, as for the scale boxes.
    if (check.tooLarge && v >= 20)
        return QString::fromLatin1(check.tooLarge);
    return QString();
}

} // namespace vorn::charts
