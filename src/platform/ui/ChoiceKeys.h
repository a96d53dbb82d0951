// ChoiceKeys: a list or table that acts on a double-click acts on Space and Return on its current item too, so
// every choice a mouse makes there a keyboard makes as well.
#pragma once
#include <QModelIndex>
#include <functional>

class QAbstractItemView;

namespace vorn::ui {

// The one way to act on a double-click in an item view: act runs on the item double-clicked, and on the current
// item when Space or Return (no modifier) is pressed in the view itself (not in an editor open in it).
void onDoubleClickOrKey(QAbstractItemView *view, std::function<void(const QModelIndex &)> act);

} // namespace vorn::ui
