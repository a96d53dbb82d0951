// Sprague interpolation with the shipped panels: the multipliers' defining properties, hand-checked values, the
// result codes, even spreading and the panel loader.
#include "CellHelpers.h"
#include "InputsFixture.h"
#include "TestDirs.h"
#include "compinputs/Sprague.h"
#include <QDir>
#include <gtest/gtest.h>

using namespace vorn;
using vb::Variant;
using vb::VArray;

namespace {

QString shippedStp()
{
    return vorntest::shippedSetupFile();
}

SpragueCoefficients shippedPanels()
{
    SpragueCoefficients c;
    EXPECT_EQ(LoadSpragueCoefficients(shippedStp(), c), PanelLoad::Loaded);
    return c;
}

VArray series(const std::vector<double> &v)
{
    VArray a = VArray::make1D(int(v.size()));
    for (size_t i = 0; i < v.size(); ++i)
        a.at({int(i)}) = Variant(v[i]);
    return a;
}

std::vector<double> numbers(const Variant &out)
{
    std::vector<double> v;
    const VArray &a = out.array();
    for (int i = 0; i <= a.ubound(1); ++i)
        v.push_back(a.at({i}).toDouble());
    return v;
}

} // namespace

// Every split group keeps its total, and a constant series gives a fifth of the value to each single year.
TEST(Sprague, PreservesGroupTotalsAndSpreadsConstants)
{
    const SpragueCoefficients c = shippedPanels();
    const std::vector<double> groups = {812, 790, 760, 701, 655, 580, 512, 430, 350, 260, 1200};
    Variant out;
    const Variant r = SpragueInterpolate(series(groups), 0, out, c);
    ASSERT_TRUE(r.isArray());
    const std::vector<double> single = numbers(r);
    ASSERT_EQ(single.size(), 50u);
    for (int g = 0; g < 10; ++g) {
        double sum = 0;
        for (int i = 0; i < 5; ++i)
            sum += single[size_t(5 * g + i)];
        EXPECT_NEAR(sum, groups[size_t(g)], 1e-9) << "group " << g;
    }

    const Variant flat = SpragueInterpolate(series(std::vector<double>(8, 50.0)), 0, out, c);
    for (double v : numbers(flat))
        EXPECT_NEAR(v, 10.0, 1e-12);
}

// The middle panel reproduces the single-year integrals of a quadratic density exactly.
TEST(Sprague, ReproducesAQuadraticInTheMiddlePanel)
{
    const SpragueCoefficients c = shippedPanels();
    auto integral = [](double a, double b) { // of f(x) = 2 + 0.3x + 0.01x^2
        auto F = [](double x) { return 2 * x + 0.15 * x * x + 0.01 * x * x * x / 3; };
        return F(b) - F(a);
    };
    std::vector<double> groups;
    for (int g = 0; g < 10; ++g)
        groups.push_back(integral(5 * g, 5 * g + 5));
    Variant out;
    const std::vector<double> single = numbers(SpragueInterpolate(series(groups), 0, out, c));
    for (int x = 10; x < 35; ++x) // groups 2 .. n-3 (n = 9)
        EXPECT_NEAR(single[size_t(x)], integral(x, x + 1), 1e-9) << "age " << x;
}

// A linear series worked by hand: groups 100, 90, ..., 50 come from the density 21 - 0.4x, so single year x is
// 20.8 - 0.4x; and four values of an irregular series multiplied out by hand.
TEST(Sprague, HandCheckedFiveYearSeries)
{
    const SpragueCoefficients c = shippedPanels();
    Variant out;
    const std::vector<double> linear = numbers(SpragueInterpolate(series({100, 90, 80, 70, 60, 50}), 0, out, c));
    ASSERT_EQ(linear.size(), 25u);
    for (int x = 0; x < 25; ++x)
        EXPECT_NEAR(linear[size_t(x)], 20.8 - 0.4 * x, 1e-9) << "age " << x;

    const std::vector<double> v = numbers(SpragueInterpolate(series({30, 10, 20, 25, 40, 15}), 0, out, c));
    // Age 12, middle panel row 2: .0064*30 - .0336*10 + .2544*20 - .0336*25 + .0064*40
    EXPECT_NEAR(v[12], 4.36, 1e-9);
    // Age 15, next-to-last panel row 0: -.0144*10 + .0912*20 + .1408*25 - .0176*40
    EXPECT_NEAR(v[15], 4.496, 1e-9);
    // Age 24, last panel row 4: -.0336*10 + .1488*20 - .2768*25 + .3616*40
    EXPECT_NEAR(v[24], 10.184, 1e-9);
    // Age 0, first panel row 0: .3616*30 - .2768*10 + .1488*20 - .0336*25
    EXPECT_NEAR(v[0], 10.216, 1e-9);
}

// The result codes: too few values, the open value, a negative single year, a value that is not a number, panels
// never loaded.
TEST(Sprague, ResultCodesAndOpenInterval)
{
    const SpragueCoefficients c = shippedPanels();
    inputstest::RecordingMessages messages;
    Variant out(QStringLiteral("untouched"));
    const Variant five = SpragueInterpolate(series({1, 2, 3, 4, 5}), 0, out, c, &messages);
    EXPECT_TRUE(five.sameAs(Variant(int16_t(0))));
    EXPECT_TRUE(out.sameAs(Variant(QStringLiteral("untouched"))));

    const Variant open = SpragueInterpolate(series({100, 90, 80, 70, 60, 500}), 1, out, c);
    ASSERT_EQ(open.array().ubound(1), 25);
    EXPECT_TRUE(open.array().at({25}).sameAs(Variant(500.0)));
    const Variant open2 = SpragueInterpolate(series({100, 90, 80, 70, 60, 500}), 2, out, c);
    EXPECT_TRUE(open2.array().at({25}).isEmpty());

    // A sharp drop: the next-to-last group (groups 2..5 = 100, 300, 1, 0) turns negative at its third year,
    // so ages 0 to 21 are stored and age 22 is not (a group of 0 would take 0s).
    const std::vector<double> drop = {100, 100, 100, 300, 1, 0, 0};
    Variant partial;
    const Variant neg = SpragueInterpolate(series(drop), 0, partial, c);
    EXPECT_TRUE(neg.sameAs(Variant(int16_t(1))));
    const VArray &p = partial.array();
    int firstEmpty = 0;
    while (firstEmpty <= p.ubound(1) && !p.at({firstEmpty}).isEmpty())
        ++firstEmpty;
    EXPECT_EQ(firstEmpty, 22);
    EXPECT_NEAR(p.at({21}).toDouble(), 11.384, 1e-9);
    for (int x = firstEmpty; x <= p.ubound(1); ++x)
        EXPECT_TRUE(p.at({x}).isEmpty());

    VArray bad = series({1, 2, 3, 4, 5, 6});
    bad.at({2}) = Variant(QStringLiteral("abc"));
    EXPECT_TRUE(SpragueInterpolate(bad, 0, out, c, &messages).isEmpty());
    EXPECT_EQ(messages.texts().back(), QStringLiteral("Error from Sprague Interpolator Type mismatch"));

    EXPECT_TRUE(SpragueInterpolate(series({1, 2, 3, 4, 5, 6}), 0, out, SpragueCoefficients(), &messages).isEmpty());
    EXPECT_TRUE(messages.texts().back().startsWith(QStringLiteral("Error from Sprague Interpolator ")));
}

TEST(Sprague, EvenSpreading)
{
    VArray v = VArray::make1D(3), s = VArray::make1D(3);
    const double vals[] = {50, 100, 30}, starts[] = {0, 5, 15};
    for (int i = 0; i < 3; ++i) {
        v.at({i}) = Variant(vals[i]);
        s.at({i}) = Variant(int16_t(starts[i]));
    }
    const Variant m1 = FnSpreadAgeGrp(Variant(v), 1, Variant(s));
    ASSERT_EQ(m1.array().ubound(1), 15);
    for (int a = 0; a < 15; ++a)
        EXPECT_DOUBLE_EQ(m1.array().at({a}).toDouble(), 10.0) << a;
    EXPECT_DOUBLE_EQ(m1.array().at({15}).toDouble(), 30.0);
    const Variant m0 = FnSpreadAgeGrp(Variant(v), 0, Variant(s));
    EXPECT_EQ(m0.array().ubound(1), 14);

    VArray four = VArray::make1D(4);
    EXPECT_TRUE(FnSpreadAgeGrp(Variant(v), 1, Variant(four)).sameAs(Variant(int16_t(0))));
    EXPECT_TRUE(FnSpreadAgeGrp(Variant(), 1, Variant(s)).sameAs(Variant(int16_t(0))));
    s.at({1}) = Variant(int16_t(0));
    EXPECT_THROW(FnSpreadAgeGrp(Variant(v), 1, Variant(s)), vb::VbError);
}

// The shipped setup file carries the panels in the roles the interpolation gives them; a setup file without
// "[PANEL 4]" stops at panel 3 with its own wording of the message.
TEST(Sprague, PanelLoading)
{
    const SpragueCoefficients c = shippedPanels();
    EXPECT_EQ(c.ArrPanel3.array().at({4, 4}).toDouble(), 0.3616); // the last group's last year
    EXPECT_EQ(c.ArrPanel4.array().at({0, 3}).toDouble(), 0.1408); // the next-to-last group's first year

    auto dir = vorntest::makeTempDir();
    const QString stp = QDir(dir->path()).filePath(QStringLiteral("Vorn.stp"));
    QByteArray text = vorntest::readFileBytes(shippedStp());
    text = text.left(text.indexOf("[PANEL 4]"));
    ASSERT_TRUE(vorntest::writeTextFile(stp, text));
    inputstest::RecordingMessages messages;
    SpragueCoefficients partial;
    EXPECT_EQ(LoadSpragueCoefficients(stp, partial, &messages), PanelLoad::Missing);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text,
              QStringLiteral("Some Values are missing  in the STP file,Interpolator coefficients are not loaded.You "
                             "can use the copy of VORN.STP  "));
    EXPECT_EQ(messages.boxes[0].severity, ui::Severity::Exclamation);

    EraseSpragueCoefficients(partial);
    EXPECT_FALSE(partial.loaded());
}

// A group without deaths is a value Sprague takes: its single years are 0 and every other group keeps its own
// Sprague years and total, rather than the whole unit switching to an even spread.
TEST(Sprague, AGroupOfZeroKeepsSprague)
{
    const SpragueCoefficients c = shippedPanels();
    const std::vector<double> groups = {40, 6, 0, 5, 9, 14, 20, 31, 45};
    Variant out;
    const Variant r = SpragueInterpolate(series(groups), 0, out, c);
    ASSERT_TRUE(r.isArray()) << "Sprague gave up: " << r.toInt();
    const std::vector<double> single = numbers(r);
    for (int i = 10; i < 15; ++i)
        EXPECT_EQ(single[size_t(i)], 0.0) << i;
    for (size_t g = 0; g + 1 < groups.size(); ++g) {
        double sum = 0;
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_GE(single[5 * g + i], 0.0) << 5 * g + i;
            sum += single[5 * g + i];
        }
        EXPECT_NEAR(sum, groups[g], 1e-9) << g;
    }
}
