// PropertyCodes: the property editor's fixed lists, the codes its choices store, what its boxes show of a stored
// value, and the checks of its number boxes.
#pragma once
#include "platform/value/Variant.h"
#include <QStringList>
#include <optional>

namespace vorn::charts {

enum class ChoiceList {
    ChartTypes,
    FontStyles,
    Orientations,
    Locations,
    FontNames,
    TickStyles,
    BrushStyles,
    FrameStyles,
    DataLabelPositions,
    FillPatterns
};

QStringList choiceItems(ChoiceList list);
// The code a list's item stands for: its position, but "2D Pie" is 14 among the chart types. None for a text that
// is no item.
std::optional<int> choiceCode(ChoiceList list, const QString &text);
// The item position that shows a stored code (compared as numbers); none when no item has it.
std::optional<int> itemOfCode(ChoiceList list, const vb::Variant &stored);

// A number box shows the stored value's leading number in its shortest form (12.50 shows 12.5, "" shows 0).
QString numberText(const vb::Variant &stored);

// The check Enter makes in a number box: empty when the text is accepted, else the message to show.
struct NumberCheck {
    const char *notNumber;
    const char *tooLarge; // null: no upper limit; else the text must be below 20
};
QString checkNumber(const QString &text, const NumberCheck &check);

} // namespace vorn::charts
