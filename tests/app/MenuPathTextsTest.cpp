// A menu path the program names in its texts ("File > Preferences", "Compute > Load Stored Results") is one a
// person finds in the menus: every text of the program's code is read, and each path in it is walked down the menu
// tree.
#include "app/MenuTree.h"
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <vector>

using namespace vorn;

namespace {

struct Node {
    QString caption; // as named in a text (shown)
    QString name;
    std::vector<Node> children;
};

// Without the access-key marks and the dots of an item that opens a dialog ("Open.." is named as "Open").
QString shown(const char *caption)
{
    QString s = QString::fromLatin1(caption).remove(QLatin1Char('&'));
    while (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

Node menuBar()
{
    Node root;
    std::vector<Node *> path{&root};
    for (const MenuItemDef &d : menuTree()) {
        path.resize(size_t(d.depth) + 1);
        Node *parent = path[size_t(d.depth)];
        parent->children.push_back({shown(d.caption), QString::fromLatin1(d.name), {}});
        path.push_back(&parent->children.back());
    }
    return root;
}

// The Results menu's level items take the study's level names ("District", "Province"): any one word stands there.
bool takesLevelName(const Node &n)
{
    return n.name == QLatin1String("mnu_pag2") || n.name == QLatin1String("mnu_Pag1Results")
           || n.name == QLatin1String("mnu_bpu");
}

// Walks text (just after a top menu's caption and " > ") down from menu; empty when the path is found, else the
// part that is not there.
QString walk(const Node &menu, const QString &text)
{
    const Node *at = &menu;
    QString rest = text;
    while (true) {
        const Node *next = nullptr;
        qsizetype used = 0;
        for (const Node &c : at->children) {
            if (takesLevelName(c)) {
                const qsizetype end = rest.indexOf(QLatin1String(" > "));
                if (end > 0 && !rest.left(end).contains(QLatin1Char(' ')) && end > used) {
                    next = &c;
                    used = end;
                }
            } else if (rest.startsWith(c.caption) && c.caption.size() > used) {
                next = &c;
                used = c.caption.size();
            }
        }
        if (!next)
            return rest.left(40);
        rest = rest.mid(used);
        if (!rest.startsWith(QLatin1String(" > ")) || next->children.empty())
            return {};
        rest = rest.mid(3);
        at = next;
    }
}

// The program's string literals, those next to each other (split over lines) joined.
QStringList literalsOf(const QString &source)
{
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    QStringList out;
    qsizetype lastEnd = -1;
    for (auto it = literal.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool joined = lastEnd >= 0 && source.mid(lastEnd, m.capturedStart() - lastEnd).trimmed().isEmpty();
        if (joined && !out.isEmpty())
            out.back() += m.captured(1);
        else
            out << m.captured(1);
        lastEnd = m.capturedEnd();
    }
    return out;
}

} // namespace

TEST(MenuPathTexts, EveryMenuPathTheProgramNamesIsInTheMenus)
{
    const Node bar = menuBar();
    int paths = 0;
    QDirIterator files(QStringLiteral(VORN_SOURCE_DIR), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        for (const QString &text : literalsOf(QString::fromUtf8(f.readAll())))
            for (const Node &top : bar.children) {
                const QString head = top.caption + QStringLiteral(" > ");
                for (qsizetype at = text.indexOf(head); at >= 0; at = text.indexOf(head, at + 1)) {
                    if (at > 0 && text.at(at - 1).isLetterOrNumber())
                        continue;
                    ++paths;
                    const QString missing = walk(top, text.mid(at + head.size()));
                    EXPECT_TRUE(missing.isEmpty())
                        << path.toStdString() << ": \"" << text.toStdString()
                        << "\" names a menu item that is not there: \"" << missing.toStdString() << "\"";
                }
            }
    }
    EXPECT_GT(paths, 5) << "the texts name menu paths";
}
