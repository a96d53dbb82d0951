// The typing walk's box part: every text box and spin box a window shows, on every page of its tab strips, typed
// by the rule of the boxes that take a number, by real keys.
#pragma once
#include <QStringList>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace boxwalk {

struct BoxFindings {
    std::string box; // the box's name in its window
    std::vector<std::string> findings;
};

// Every box that takes a value: a box given a number rule is typed a letter and a comma (both refused, naming the
// box), both ends of its range (taken) and past them (refused), and a value over its selected text (which it
// replaces); a box that takes text takes a letter and replaces its selection. A box that neither takes a key nor
// says why drops it in silence, and that is a finding. Each box gets its text back afterwards.
// said: the texts of the boxes shown so far (the walk's prompter); alive: the window is still shown.
std::vector<BoxFindings> typeEveryBox(QWidget *window, QStringList &said, const std::function<bool()> &alive);

} // namespace boxwalk
