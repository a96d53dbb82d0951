// frmChgPrpty: the property editor's controls, described once in a table and moved to and from the matrix.
#include "charts/frmChgPrpty.h"
#include "platform/grid/NumberBox.h"
#include "charts/frmnew.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Prompter.h"
#include "platform/value/Runtime.h"
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vorn::charts {

namespace {

// One row describes one control. build() turns it into a widget and a Field, and loading and
// storing then walk those fields, so a new property needs only a row here, plus a row in kEnter if
// it is a text box.
struct FieldLayout {
    int tab;
    const char *label;
    // The widget's object name. An option row holds two, split at "|", with the True button first.
    const char *name;
    int kind; // Field::Kind
    // The column of the property matrix that the control shows and writes.
    int property;
    // Fills the combo boxes of kinds C and F; the other kinds carry ChartTypes here without using
    // it.
    ChoiceList list;
    // The code stored when the text of a choice box is no item of its list; a negative one leaves
    // the cell as it was. Other kinds ignore it.
    int fallback;
    // The most characters a text box takes; 0 sets no limit.
    int maxLength;
    const char *tip;
};

// build() casts these numbers to Field::Kind, so they must stay equal to its Text, Number,
// FontName, Choice and Option values.
constexpr int T = 0, N = 1, F = 2, C = 3, O = 4;
using L = ChoiceList;

// The order here is the order of the controls on each tab and the order in which ChgReflt stores
// them. The first number is an index into the six tabs that build() creates.
const FieldLayout kFieldLayouts[] = {
    {0, "Chart Type:", "CmbChtTy", C, 1, L::ChartTypes, -1, 0, nullptr},
    {0, "Chart Frame Style:", "CmbChtFrmSty", C, 23, L::FrameStyles, 0, 0, nullptr},
    {0, "Plot Frame Style:", "CmbPlotFrmSty", C, 24, L::FrameStyles, 0, 0, nullptr},
    {0, "Data Series In Rows", "OptDsr1|OptDSR2", O, 11, L::ChartTypes, 0, 0, nullptr},
    {0, "Stacking", "Optstck1|OptStck2", O, 4, L::ChartTypes, 0, 0, nullptr},
    {1, "Title:", "txtChtTitle", T, 2, L::ChartTypes, 0, 0, nullptr},
    {1, "Font Name:", "CmbChtTitleFnyNam", F, 19, L::FontNames, 0, 0, nullptr},
    {1, "Font Size:", "txtFntSz", N, 10, L::ChartTypes, 0, 2, "Number < 20"},
    {1, "Font Style:", "CmbChtTitleFntSty", C, 21, L::FontStyles, 0, 0, nullptr},
    {1, "Location:", "CmbChtTitleLoc", C, 20, L::Locations, 1, 0, nullptr},
    {1, "Text Orientation:", "CmbChtTitleOrnt", C, 25, L::Orientations, 0, 0, nullptr},
    {2, "Title:", "txtXAxisTitle", T, 37, L::ChartTypes, 0, 0, nullptr},
    {2, "Name:", "CmbAxisXTitleFntNam", F, 35, L::FontNames, 0, 0, nullptr},
    {2, "Size:", "txtAxisXFntSz", T, 17, L::ChartTypes, 0, 0, nullptr},
    {2, "Style:", "CmbAxisXTitleFntSty", C, 36, L::FontStyles, 0, 0, nullptr},
    {2, "Tick Style ", "CmbTickXStyle", C, 33, L::TickStyles, 0, 0, nullptr},
    {3, "Text:", "txtChtFotnotTitle", T, 26, L::ChartTypes, 0, 0, nullptr},
    {3, "Font Name:", "CmbChtFotnotFnyNam", F, 27, L::FontNames, 0, 0, nullptr},
    {3, "Font Size:", "txtChtFotnotFntSz", N, 28, L::ChartTypes, 0, 2, "Number < 20 "},
    {3, "Font Style:", "CmbChtFotnotFntSty", C, 29, L::FontStyles, 0, 0, nullptr},
    {3, "Location:", "CmbChtFotnotLoc", C, 32, L::Locations, 1, 0, nullptr},
    {3, "Text Orientation:", "CmbChtFotnotOrnt", C, 30, L::Orientations, 0, 0, nullptr},
    {4, "Title:", "txtAxisYTitle", T, 6, L::ChartTypes, 0, 0, nullptr},
    {4, "Font Name:", "CmbAxisYTitleFnyNam", F, 13, L::FontNames, 0, 0, nullptr},
    {4, "Font Size:", "txtAxisYFntSz", N, 14, L::ChartTypes, 0, 2, "Number < 20"},
    {4, "Font Style:", "CmbAxisYTitleFntSty", C, 22, L::FontStyles, 0, 0, nullptr},
    {4, "Text Orientation:", "CmbAxisYTitleOrnt", C, 9, L::Orientations, 2, 0, nullptr},
    {4, "Maximum:", "txtVSclMax", N, 7, L::ChartTypes, 0, 0, nullptr},
    {4, "Minimum:", "txtVSclMin", N, 15, L::ChartTypes, 0, 4, nullptr},
    {4, "Major Divisions:", "txtVSclMajDiv", N, 16, L::ChartTypes, 0, 2, nullptr},
    {4, " Tick Style:", "CmbTickYStyle", C, 34, L::TickStyles, 0, 0, nullptr},
    {5, "Column Colors", "txtColColrs", T, 8, L::ChartTypes, 0, 0, "Format R,G,B;"},
    {5, "Legend Position:", "txtLegPos", N, 5, L::ChartTypes, 0, 1, "NUmber < 9"},
    {5, "Show Legend", "OptShL1|OptShL2", O, 3, L::ChartTypes, 0, 0, nullptr},
    {5, "Pattern :", "CmbPatternColrs", C, 38, L::BrushStyles, 1, 0, nullptr},
};

// What Enter does in each text box: the check, and whether the whole editor is applied afterwards.
struct EnterRule {
    // Must be the name of a text box in kFieldLayouts: enterPressed looks the field up by it and
    // uses the result without a null test.
    const char *box;
    NumberCheck check; // notNumber null: no check
    bool restoreText;  // a failed check shows the stored text (else its number)
    // The box's own text goes into the matrix before the redraw. The column colors box leaves this
    // off because applyAll stores it along with the rest.
    bool storeFirst;
    bool applyAll;
};

// Each text box of kFieldLayouts has a row here; Enter in a box without one would do nothing.
const EnterRule kEnter[] = {
    {"txtChtTitle", {nullptr, nullptr}, false, true, false},
    {"txtFntSz",
     {"Font size Should be entered in Numbers only and less than 20", "Font size Should be less than 20"},
     true,
     true,
     false},
    {"txtXAxisTitle", {nullptr, nullptr}, false, true, true},
    {"txtAxisXFntSz",
     {"Axis X Font size Should be entered in Numbers only and less than 20", "Axis X Font Should be less than 20"},
     false,
     true,
     false},
    {"txtChtFotnotTitle", {nullptr, nullptr}, false, true, false},
    {"txtChtFotnotFntSz",
     {"Footnote Font size Should be entered in Numbers only and less than 20",
      "Footnote Font size Should be less than 20"},
     false,
     true,
     false},
    {"txtAxisYTitle", {nullptr, nullptr}, false, true, false},
    {"txtAxisYFntSz",
     {"Axis Y Font size Should be entered in Numbers only and less than 20", "Axis Y Font Should be less than 20"},
     false,
     true,
     false},
    {"txtVSclMax", {"Maximum Value of the sclae Should be entered in Numbers only ", nullptr}, false, true, false},
    {"txtVSclMin", {"Minimum value of the scale Should be entered in Numbers only", nullptr}, false, true, false},
    {"txtVSclMajDiv", {"Should be entered in Numbers only ", nullptr}, false, true, false},
    {"txtColColrs", {nullptr, nullptr}, false, false, true},
    {"txtLegPos", {"Legend Position Should be entered in Numbers only", nullptr}, false, true, false},
};

// The box is editable so that it can show a stored text that is not in its list, such as another
// font name. NoInsert keeps typed text out of the items, whose positions must go on matching
// choiceItems. It starts with nothing chosen.
QComboBox *makeCombo(QWidget *parent, const QString &name, const QStringList &items)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    c->setCurrentIndex(-1);
    c->setMinimumContentsLength(16);
    return c;
}

} // namespace

// The editor is a child of the chart window, which deletes it, so the m_window reference stays
// good for the editor's life. The controls must be built before loadFromRow, which walks them, and
// the size is fixed last, when their contents are in place.
frmChgPrpty::frmChgPrpty(frmnew &chartWindow)
    : QWidget(&chartWindow, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint), m_window(chartWindow)
{
    setObjectName(QStringLiteral("frmChgPrpty"));
    setWindowTitle(QStringLiteral("Entry Form to Change the current chart Properties"));
    build();
    ui::KeyPreview::closeOnEscape(this, ui::KeyPreview::Scope::Window);
    loadFromRow();
    setFixedSize(sizeHint());
    // The editor always works on the chart the window shows.
    connect(&m_window, &frmnew::currentChartChanged, this, [this] { loadFromRow(); });
}

void frmChgPrpty::build()
{
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    // Every tab title shows: the window is as wide as the six of them.
    m_tabs->setUsesScrollButtons(false);
    const char *tabNames[] = {"Chart", "Title", "X-Axis", "Footnote", " Y-Axis", "Table"};
    QFormLayout *forms[6];
    for (int t = 0; t < 6; ++t) {
        auto *page = new QWidget(m_tabs);
        forms[t] = new QFormLayout(page);
        m_tabs->addTab(page, QString::fromLatin1(tabNames[t]));
    }
    for (const FieldLayout &s : kFieldLayouts) {
        QWidget *page = m_tabs->widget(s.tab);
        // The two pointers start as null. Each branch below sets widget, and the option branch
        // alone sets falseButton.
        Field f{QString::fromLatin1(s.name), s.property, Field::Kind(s.kind), s.list, s.fallback, nullptr, nullptr};
        if (s.kind == O) {
            const QStringList names = f.name.split(QLatin1Char('|'));
            auto *group = new QGroupBox(QString::fromLatin1(s.label), page);
            auto *row = new QHBoxLayout(group);
            auto *yes = new QRadioButton(QStringLiteral("True"), group);
            auto *no = new QRadioButton(QStringLiteral("False"), group);
            yes->setObjectName(names[0]);
            no->setObjectName(names[1]);
            row->addWidget(yes);
            row->addWidget(no);
            // The field goes by the True button's name; field() also finds it by the name of the
            // False button.
            f.name = names[0];
            f.widget = yes;
            f.falseButton = no;
            forms[s.tab]->addRow(group);
            // The clicked signal comes from a press by the user and not from setChecked, so
            // loading a chart does not store and redraw. The m_loaded test is a second guard. The
            // same holds for the activated signal of the combo boxes below.
            for (QRadioButton *b : {yes, no})
                connect(b, &QRadioButton::clicked, this, [this] {
                    if (m_loaded)
                        ui::guardHandler([&] { ChgReflt(); }, ui::plainError());
                });
        } else if (s.kind == C || s.kind == F) {
            QComboBox *c = makeCombo(page, f.name, choiceItems(s.list));
            f.widget = c;
            forms[s.tab]->addRow(QString::fromLatin1(s.label), c);
            connect(c, &QComboBox::activated, this, [this] {
                if (m_loaded)
                    ui::guardHandler([&] { ChgReflt(); }, ui::plainError());
            });
        } else {
            auto *e = new QLineEdit(page);
            e->setObjectName(f.name);
            if (s.maxLength > 0)
                e->setMaxLength(s.maxLength);
            if (s.tip)
                e->setToolTip(QString::fromLatin1(s.tip));
            // The filter sends Enter in this box to enterPressed.
            e->installEventFilter(this);
            // A box Enter checks as a number types as one, refusing a key in the window's own words first.
            for (const EnterRule &r : kEnter)
                if (r.check.notNumber && f.name == QLatin1String(r.box)) {
                    // What decides here is the check in kEnter and not the field's kind, so
                    // txtAxisXFntSz, a Text field, also types as a number.
                    grid::ColumnRule number;
                    number.saysCharacter = QString::fromLatin1(r.check.notNumber).trimmed();
                    grid::takeNumbers(e, number, QString::fromLatin1(s.label).remove(QLatin1Char(':')));
                }
            f.widget = e;
            forms[s.tab]->addRow(QString::fromLatin1(s.label), e);
        }
        m_fields.push_back(f);
    }
    // These three boxes are not put in m_fields, so they are neither loaded from the matrix nor
    // stored in it. The pattern and label boxes act directly on the model's series chosen in
    // m_series.
    m_series = makeCombo(this, QStringLiteral("CmbSeries"), {});
    m_fillPattern = makeCombo(this, QStringLiteral("CmbpatternFillSty"), choiceItems(ChoiceList::FillPatterns));
    m_dataLabel = makeCombo(this, QStringLiteral("CmbDataLblPos"), choiceItems(ChoiceList::DataLabelPositions));
    forms[5]->addRow(QStringLiteral("Series:"), m_series);
    forms[5]->addRow(QStringLiteral("Pattern"), m_fillPattern);
    forms[5]->addRow(QStringLiteral("Data Label Position:"), m_dataLabel);
    connect(m_fillPattern, &QComboBox::activated, this,
            [this] { ui::guardHandler([&] { CmbpatternFillSty_Click(); }, ui::plainError()); });
    connect(m_dataLabel, &QComboBox::activated, this,
            [this] { ui::guardHandler([&] { CmbDataLblPos_Click(); }, ui::plainError()); });
    // Leaving the first tab refills the series list from the model as it then stands, which also
    // clears the chosen series. Moves between the other tabs keep it. m_lastTab must be updated
    // after the test, since the signal gives only the new tab.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int now) {
        if (m_lastTab == 0)
            fillSeriesList();
        m_lastTab = now;
    });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
}

// The pointer is into m_fields, so it holds only while no field is added. It is null when no
// control has the name.
frmChgPrpty::Field *frmChgPrpty::field(const QString &name)
{
    for (Field &f : m_fields)
        if (f.name == name || (f.falseButton && f.falseButton->objectName() == name))
            return &f;
    return nullptr;
}

QComboBox *frmChgPrpty::combo(const QString &name) const
{
    return findChild<QComboBox *>(name);
}

QLineEdit *frmChgPrpty::text(const QString &name) const
{
    return findChild<QLineEdit *>(name);
}

void frmChgPrpty::fillSeriesList()
{
    m_series->clear();
    m_series->setEditText(QString());
    const chart::ChartModel &m = m_window.MSChart1();
    // A series is listed only when it also has a column to take its label from, hence the smaller
    // of the two counts. The model numbers both from 1.
    const int count = std::min(m.seriesCount(), m.columnCount());
    for (int i = 1; i <= count; ++i)
        m_series->addItem(m.columnLabel(i, 1));
    m_series->setCurrentIndex(-1);
}

// Shows the current chart's row in the controls. m_loaded is off meanwhile, so Enter, the option
// buttons and the choice boxes cannot store controls that are only partly filled. A missing row
// reads as Empty: texts become blank, numbers 0, and choices show the item with code 0.
void frmChgPrpty::loadFromRow()
{
    m_loaded = false;
    const ChartState &s = m_window.host().state;
    fillSeriesList();
    for (Field &f : m_fields) {
        const vb::Variant stored = s.property(s.iCrntGph, f.property);
        switch (f.kind) {
        case Field::Text:
        // A font name is shown as it is stored, whether or not the list has it, so it goes through
        // the edit text and not through an item position.
        case Field::FontName: {
            const QString t = stored.isNull() || stored.isArray() ? QString() : vb::CStr(stored);
            if (auto *e = qobject_cast<QLineEdit *>(f.widget))
                e->setText(t);
            else
                static_cast<QComboBox *>(f.widget)->setEditText(t);
            break;
        }
        case Field::Number: static_cast<QLineEdit *>(f.widget)->setText(numberText(stored)); break;
        case Field::Choice: {
            auto *c = static_cast<QComboBox *>(f.widget);
            const auto item = itemOfCode(f.list, stored);
            // A code no item has shows the first item, except in the chart type box, which then shows nothing.
            c->setCurrentIndex(item ? *item : f.list == ChoiceList::ChartTypes ? -1 : 0);
            if (!item && f.list == ChoiceList::ChartTypes)
                c->setEditText(QString());
            break;
        }
        case Field::Option: {
            // Only the exact string "True" selects the True button. Anything else, "true" and an
            // Empty cell included, shows as False and is written as "False" at the next store.
            const bool yes = stored.isString() && stored.toString() == QLatin1String("True");
            static_cast<QRadioButton *>(f.widget)->setChecked(yes);
            // This call is needed as well: Qt does not let the checked button of an exclusive pair
            // be unchecked directly, so going from True to False takes effect only when the other
            // button is checked here.
            f.falseButton->setChecked(!yes);
            break;
        }
        }
    }
    m_loaded = true;
}

// Writes one control into the current chart's row and draws nothing. With no such row, propertyRef
// raises 9, which the guarded handlers catch.
void frmChgPrpty::storeField(const Field &f)
{
    ChartState &s = m_window.host().state;
    vb::Variant &cell = s.propertyRef(s.iCrntGph, f.property);
    switch (f.kind) {
    case Field::Text:
    // A number is stored as the text in the box; loadFromRow makes a number of it again through
    // numberText.
    case Field::Number: cell = vb::Variant(static_cast<QLineEdit *>(f.widget)->text()); break;
    case Field::FontName: cell = vb::Variant(static_cast<QComboBox *>(f.widget)->currentText()); break;
    case Field::Choice: {
        // The text decides, not the selected position, because the user can type into the box. An
        // unknown text in a title's Location box stores 1, which is "Top"; in the chart type box,
        // whose fallback is -1, it leaves the old code.
        const auto code = choiceCode(f.list, static_cast<QComboBox *>(f.widget)->currentText());
        if (code)
            cell = vb::Variant(int16_t(*code));
        else if (f.fallback >= 0)
            cell = vb::Variant(int16_t(f.fallback));
        break;
    }
    case Field::Option:
        // Stored as words and not as a Boolean, because loadFromRow compares with the string
        // "True".
        cell = vb::Variant(static_cast<QRadioButton *>(f.widget)->isChecked() ? QStringLiteral("True")
                                                                              : QStringLiteral("False"));
        break;
    }
}

void frmChgPrpty::drawTwice()
{
    m_window.redraw();
}

// Every field is stored before the single redraw, so text typed into other boxes without Enter is
// applied too. The number checks are not run here; they belong to enterPressed.
void frmChgPrpty::ChgReflt()
{
    for (const Field &f : m_fields)
        storeField(f);
    drawTwice();
}

// Runs the rule of the box in a fixed order: check, store, redraw. Storing must come before the
// redraw, which would otherwise show the old value.
void frmChgPrpty::enterPressed(const QString &box)
{
    for (const EnterRule &r : kEnter) {
        if (box != QLatin1String(r.box))
            continue;
        Field *f = field(box);
        auto *e = static_cast<QLineEdit *>(f->widget);
        if (r.check.notNumber) {
            const QString message = checkNumber(e->text(), r.check);
            if (!message.isEmpty()) {
                // A refused text never reaches the matrix and causes no redraw; the box goes back
                // to what is stored. With 25 typed into the X axis font size and "12.50" stored,
                // the message appears and the box then shows 12.5.
                ui::prompter().msgBox(message);
                const ChartState &s = m_window.host().state;
                const vb::Variant stored = s.property(s.iCrntGph, f->property);
                e->setText(r.restoreText ? (stored.isNull() || stored.isArray() ? QString() : vb::CStr(stored))
                                         : numberText(stored));
                return;
            }
        }
        if (r.storeFirst)
            storeField(*f);
        // Without applyAll only this box has been stored, and edits in the other boxes wait for
        // their own Enter or for the next ChgReflt.
        if (r.applyAll)
            ChgReflt();
        else
            drawTwice();
        return;
    }
}

bool frmChgPrpty::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Return and the keypad's Enter are treated alike. Returning true ends the event here, so
        // the box does not handle the key as well.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && m_loaded) {
            const QString name = watched->objectName();
            ui::guardHandler([&] { enterPressed(name); }, ui::plainError());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

namespace {
// Gives the 1-based number of the first series with this label, or 0 for none, which the callers
// test as false. The range must match fillSeriesList; of two series with equal labels the first is
// always taken.
int seriesNamed(const chart::ChartModel &m, const QString &name)
{
    const int count = std::min(m.seriesCount(), m.columnCount());
    for (int i = 1; i <= count; ++i)
        if (m.columnLabel(i, 1) == name)
            return i;
    return 0;
}
} // namespace

// Sets the label position on the model's series and renders at once, bypassing the matrix. A text
// that is no item counts as 0, "None"; with no matching series nothing changes.
void frmChgPrpty::CmbDataLblPos_Click()
{
    const int code = choiceCode(ChoiceList::DataLabelPositions, m_dataLabel->currentText()).value_or(0);
    chart::ChartModel &m = m_window.chartModel();
    if (const int i = seriesNamed(m, m_series->currentText())) {
        m.series(i).labelLocation = code;
        m_window.chartView()->render(m);
    }
}

// Works like CmbDataLblPos_Click, on the fill of the chosen series. The pattern's position in the
// list is its index, so "Bold Horizontal" sets 5, and an unknown text sets 0, the first pattern.
void frmChgPrpty::CmbpatternFillSty_Click()
{
    const int code = choiceCode(ChoiceList::FillPatterns, m_fillPattern->currentText()).value_or(0);
    chart::ChartModel &m = m_window.chartModel();
    if (const int i = seriesNamed(m, m_series->currentText())) {
        m.series(i).brushStyle = 2;
        m.series(i).patternIndex = code;
        m_window.chartView()->render(m);
    }
}

} // namespace vorn::charts
