#include "kernel/BurdenFormulas.h"
#include "kernel/YldBuilder.h"
#include "KernelTestHelpers.h"
#include <gtest/gtest.h>

using namespace vorn;
using namespace kerneltest;
using vb::Variant;
using vb::VArray;

namespace {

const QStringList kGroups{"F0-4", "F5-w", "M0-4", "M5-w"};

// The DAP sets used throughout: discounted and age weighted, and undiscounted with K = 0.5.
VArray twoDapSets()
{
    return dapMatrix({{"1", "0.03", "1", "0.04", "0.1658"}, {"4", "0", "0.5", "0.04", "0.1658"}});
}

float iyldOf(const Epi &e, const VArray &dap, int k)
{
    return FnlYLD(e.ago.toSingle(), e.durn.toSingle(), e.dwt.toSingle(), dap.at({k, 1}).toSingle(),
                  dap.at({k, 2}).toSingle(), dap.at({k, 3}), dap.at({k, 4}), e.inc.toSingle(), nullptr);
}

float pyldOf(const Epi &e, const VArray &dap, int k)
{
    return FnPYLD(e.agp.toSingle(), e.dwt.toSingle(), dap.at({k, 2}).toSingle(), dap.at({k, 3}), dap.at({k, 4}),
                  e.prev.toSingle(), nullptr);
}

bool isSingle(const Variant &v, float expected)
{
    return v.type() == vb::VarType::Single && v.toSingle() == expected;
}

} // namespace

TEST(FnBuildYld, CauseLevelValuesMissingInputsAndLayout)
{
    VArray adwip = sixD(0, 0, 0, 2, 3, 7);
    const Epi complete = epi("F0-4", 2, 3.5, 0.2, 150, 2.5, 40);
    Epi noDuration = epi("F5-w", 30, 0, 0.3, 80, 35, 60);
    noDuration.durn = Variant::null();
    Epi noPopulation = epi("M0-4", 1, 2, 0.2, 0, 1.5, 0);
    noPopulation.inc = Variant();
    noPopulation.prev = Variant();
    Epi noPrevalentAge = epi("M5-w", 40, 10, 0.1, 20, 0, 90);
    noPrevalentAge.agp = Variant::null();
    setEpi(adwip, 0, 0, 0, 0, complete);
    setEpi(adwip, 0, 0, 0, 1, noDuration);
    setEpi(adwip, 0, 0, 0, 2, noPopulation);
    setEpi(adwip, 0, 0, 0, 3, noPrevalentAge);
    // Cause 1 has no stored rows at all; cause 2 only its labels.
    for (int m = 0; m < 4; ++m)
        adwip.at({0, 0, 0, 2, m, 1}) = Variant(kGroups[m]);

    const VArray dap = twoDapSets();
    ErrorRecorder errors;
    const VArray yld = FnBuildYld(adwip, dap, "B", &errors);
    ASSERT_EQ(yld.rank(), 6);
    const int bounds[] = {0, 0, 1, 2, 3, 3};
    for (int d = 0; d < 6; ++d)
        EXPECT_EQ(yld.ubound(d + 1), bounds[d]);
    EXPECT_TRUE(errors.errors.empty());

    for (int k = 0; k < 2; ++k) {
        EXPECT_TRUE(isSingle(yld.at({0, 0, k, 0, 0, 2}), iyldOf(complete, dap, k)));
        EXPECT_TRUE(isSingle(yld.at({0, 0, k, 0, 0, 3}), pyldOf(complete, dap, k)));
        // Inputs given only in part have no value (not "no burden"); the other measure is still computed.
        EXPECT_TRUE(yld.at({0, 0, k, 0, 1, 2}).isNull());
        EXPECT_TRUE(isSingle(yld.at({0, 0, k, 0, 1, 3}), pyldOf(noDuration, dap, k)));
        EXPECT_TRUE(yld.at({0, 0, k, 0, 2, 2}).isNull());
        EXPECT_TRUE(yld.at({0, 0, k, 0, 2, 3}).isNull());
        EXPECT_TRUE(isSingle(yld.at({0, 0, k, 0, 3, 2}), iyldOf(noPrevalentAge, dap, k)));
        EXPECT_TRUE(yld.at({0, 0, k, 0, 3, 3}).isNull());
        for (int m = 0; m < 4; ++m) {
            EXPECT_EQ(yld.at({0, 0, k, 0, m, 1}).toString(), kGroups[m]);
            EXPECT_TRUE(yld.at({0, 0, k, 1, m, 1}).isEmpty());
            EXPECT_EQ(yld.at({0, 0, k, 2, m, 1}).toString(), kGroups[m]);
            for (int c : {1, 2}) {
                // A cause without inputs carries no burden.
                EXPECT_TRUE(yld.at({0, 0, k, c, m, 2}).sameAs(Variant(int16_t(0))));
                EXPECT_TRUE(yld.at({0, 0, k, c, m, 3}).sameAs(Variant(int16_t(0))));
            }
            for (int c = 0; c < 3; ++c)
                EXPECT_TRUE(yld.at({0, 0, k, c, m, 0}).isEmpty());
        }
    }
    // K = 0.5 reaches the prevalence formula and gives a value.
    EXPECT_GT(yld.at({0, 0, 1, 0, 0, 3}).toSingle(), 0.0f);
}

TEST(FnBuildYld, CausesWithSequelaeSumTheirRowsInOrder)
{
    VArray adwip = sixD(0, 0, 0, 1, 3, 7);
    // Cause 0: three sequelae; cause 1: two sequelae without complete incidence in group 0.
    VArray x({vb::Dim{0, 2}, vb::Dim{0, 3}, vb::Dim{0, 7}});
    const char *codes[] = {"S01", "S02", "S03"};
    for (int s = 0; s < 3; ++s) {
        x.at({s, 0, 0}) = Variant(codes[s]);
        for (int m = 0; m < 4; ++m)
            x.at({s, m, 1}) = Variant(kGroups[m]);
    }
    Epi rows[2][4];
    for (int m = 0; m < 4; ++m) {
        rows[0][m] = epi(kGroups[m].toLatin1().constData(), 5 + 10 * m, 2 + m, 0.15, 100 + m, 6 + 10 * m, 30 + m);
        rows[1][m] = epi(kGroups[m].toLatin1().constData(), 7 + 10 * m, 1.5, 0.4, 50, 8 + 10 * m, 12);
        setEpi(x, 0, m, rows[0][m]);
        setEpi(x, 1, m, rows[1][m]);
    }
    x.at({1, 1, 3}) = Variant(); // sequela 2 lacks the duration of group 1
    rows[1][1].durn = Variant();
    adwip.at({0, 0, 0, 0, 0, 0}) = Variant(x);

    VArray y({vb::Dim{0, 1}, vb::Dim{0, 3}, vb::Dim{0, 7}});
    for (int s = 0; s < 2; ++s) {
        y.at({s, 0, 0}) = Variant(codes[s]);
        for (int m = 0; m < 4; ++m) {
            Epi e = epi(kGroups[m].toLatin1().constData(), 3, 2, 0.3, 10, 4, 20);
            if (m == 0)
                e.inc = Variant::null();
            setEpi(y, s, m, e);
        }
    }
    adwip.at({0, 0, 0, 1, 0, 0}) = Variant(y);

    const VArray dap = twoDapSets();
    const VArray yld = FnBuildYld(adwip, dap, "B");
    ASSERT_EQ(yld.rank(), 6);
    for (int k = 0; k < 2; ++k) {
        const Variant &cell = yld.at({0, 0, k, 0, 0, 0});
        ASSERT_TRUE(cell.isArray());
        const VArray &S = cell.array();
        ASSERT_EQ(S.ubound(1), 2);
        ASSERT_EQ(S.ubound(2), 3);
        ASSERT_EQ(S.ubound(3), 3);
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(S.at({s, 0, 0}).toString(), QString::fromLatin1(codes[s]));
            for (int m = 1; m < 4; ++m)
                EXPECT_TRUE(S.at({s, m, 0}).isEmpty());
        }
        for (int m = 0; m < 4; ++m) {
            EXPECT_EQ(S.at({0, m, 1}).toString(), kGroups[m]);
            EXPECT_EQ(yld.at({0, 0, k, 0, m, 1}).toString(), kGroups[m]);
            const float i0 = iyldOf(rows[0][m], dap, k), p0 = pyldOf(rows[0][m], dap, k);
            const float p1 = pyldOf(rows[1][m], dap, k);
            EXPECT_TRUE(isSingle(S.at({0, m, 2}), i0));
            EXPECT_TRUE(isSingle(S.at({1, m, 3}), p1));
            // The third sequela has no stored inputs: no burden, and it makes the cause's cells numbers.
            EXPECT_TRUE(S.at({2, m, 2}).sameAs(Variant(int16_t(0))));
            EXPECT_TRUE(S.at({2, m, 3}).sameAs(Variant(int16_t(0))));
            EXPECT_EQ(yld.at({0, 0, k, 0, m, 3}).toSingle(), (p0 + p1) + 0.0f);
            if (m == 1) {
                EXPECT_TRUE(S.at({1, m, 2}).isNull());
                EXPECT_EQ(yld.at({0, 0, k, 0, m, 2}).toSingle(), i0);
            } else {
                const float i1 = iyldOf(rows[1][m], dap, k);
                EXPECT_EQ(yld.at({0, 0, k, 0, m, 2}).toSingle(), (i0 + i1) + 0.0f);
            }
        }
        // Cause 1: no sequela has complete incidence inputs for group 0: a sum of nothing has no value.
        EXPECT_TRUE(yld.at({0, 0, k, 1, 0, 2}).isNull());
        EXPECT_EQ(yld.at({0, 0, k, 1, 0, 1}).toString(), kGroups[0]);
        EXPECT_GT(yld.at({0, 0, k, 1, 0, 3}).toSingle(), 0.0f);
    }
    // Each DAP set has its own sequela array.
    EXPECT_NE(yld.at({0, 0, 0, 0, 0, 0}).array().at({0, 0, 2}).toSingle(),
              yld.at({0, 0, 1, 0, 0, 0}).array().at({0, 0, 2}).toSingle());
}

TEST(FnBuildYld, DapProblemsAndSingleMeasureModes)
{
    VArray adwip = sixD(0, 1, 0, 1, 3, 7);
    for (int b = 0; b < 2; ++b)
        for (int c = 0; c < 2; ++c)
            for (int m = 0; m < 4; ++m)
                setEpi(adwip, 0, b, c, m, epi(kGroups[m].toLatin1().constData(), 10, 5, 0.2, 100, 12, 50));

    MessageRecorder messages;
    const VArray broken = FnBuildYld(adwip, dapMatrix({{"0", "x", "0", "", ""}}), "B", nullptr, &messages);
    EXPECT_FALSE(broken.isAllocated());
    EXPECT_EQ(messages.texts, QStringList({"13Type mismatch"}));

    // Beta and C held as 0 with K 0 play no part: they are not handed to the formulas, which record nothing. With
    // K above 0 they fail the C check of the incidence formula at every call; the list gets it once per set.
    ErrorRecorder errors;
    const VArray yld = FnBuildYld(adwip, dapMatrix({{"5", "0.03", "0", "0", "0"}, {"6", "0", "0", "0", "0"}}), "b",
                                  &errors);
    ASSERT_TRUE(yld.isAllocated());
    EXPECT_EQ(errors.numbers(), std::vector<int>());
    ErrorRecorder weighted;
    FnBuildYld(adwip, dapMatrix({{"5", "0.03", "0.5", "0", "0"}, {"6", "0", "1", "0", "0"}}), "b", &weighted);
    ASSERT_FALSE(weighted.numbers().empty());
    EXPECT_EQ(weighted.numbers().front(), -4);
    // Empty texts for Beta and C reach the formulas and are no error there.
    ErrorRecorder none;
    FnBuildYld(adwip, dapMatrix({{"0", "0", "0", "", ""}}), "B", &none);
    EXPECT_TRUE(none.errors.empty());

    const VArray incidence = FnBuildYld(adwip, twoDapSets(), "I");
    const VArray prevalence = FnBuildYld(adwip, twoDapSets(), "p");
    EXPECT_GT(incidence.at({0, 1, 1, 1, 2, 2}).toSingle(), 0.0f);
    EXPECT_TRUE(incidence.at({0, 1, 1, 1, 2, 3}).isNull());
    EXPECT_TRUE(prevalence.at({0, 1, 1, 1, 2, 2}).isNull());
    EXPECT_GT(prevalence.at({0, 1, 1, 1, 2, 3}).toSingle(), 0.0f);

    EXPECT_THROW(FnBuildYld(VArray::make2D(2, 2), twoDapSets(), "B"), vb::VbError);
}

namespace {

// Two BPUs: cause 0 with inputs per group (BPU 1 lacks the duration of group 3), cause 1 with two sequela rows.
// Every number is exact in binary and in text, so it reads back the same from any number type.
VArray exactInputs()
{
    VArray adwip = sixD(0, 1, 0, 1, 3, 7);
    for (int b = 0; b < 2; ++b) {
        VArray x({vb::Dim{0, 1}, vb::Dim{0, 3}, vb::Dim{0, 7}});
        for (int s = 0; s < 2; ++s) {
            x.at({s, 0, 0}) = Variant(QStringLiteral("S0%1").arg(s + 1));
            for (int m = 0; m < 4; ++m)
                setEpi(x, s, m,
                       epi(kGroups[m].toLatin1().constData(), 2.5 + 10 * m + s, 1.5 + b, 0.125, 64 + m, 3.5 + 10 * m,
                           256 + s));
        }
        adwip.at({0, b, 0, 1, 0, 0}) = Variant(x);
        for (int m = 0; m < 4; ++m) {
            setEpi(adwip, 0, b, 0, m,
                   epi(kGroups[m].toLatin1().constData(), 1.25 + 10 * m, 4 + b, 0.25, 100, 2.75 + 10 * m, 512));
            adwip.at({0, b, 0, 1, m, 1}) = Variant(kGroups[m]);
        }
    }
    adwip.at({0, 1, 0, 0, 3, 3}) = Variant::null();
    return adwip;
}

// a with every number cell, also inside the sequela arrays, given as as(its value) instead.
VArray retyped(const VArray &a, const std::function<Variant(float)> &as)
{
    VArray out = a;
    Variant *cells = out.data();
    for (size_t i = 0; i < out.size(); ++i) {
        if (cells[i].isArray())
            cells[i] = Variant(retyped(cells[i].array(), as));
        else if (cells[i].isNumberType())
            cells[i] = as(cells[i].toSingle());
    }
    return out;
}

} // namespace

TEST(FnBuildYld, InputsOfAnyNumberTypeGiveTheSameCells)
{
    const VArray dap = twoDapSets();
    const VArray asSingles = retyped(exactInputs(), [](float f) { return Variant(f); });
    const VArray reference = FnBuildYld(asSingles, dap, "B");
    ASSERT_EQ(reference.rank(), 6);
    // Sanity of the reference: values, the missing duration, and the sequela arrays are there.
    EXPECT_EQ(reference.at({0, 1, 1, 0, 2, 2}).type(), vb::VarType::Single);
    EXPECT_TRUE(reference.at({0, 1, 1, 0, 3, 2}).isNull());
    EXPECT_EQ(reference.at({0, 1, 1, 0, 3, 3}).type(), vb::VarType::Single);
    ASSERT_TRUE(reference.at({0, 0, 1, 1, 0, 0}).isArray());

    const struct {
        const char *name;
        std::function<Variant(float)> as;
    } kinds[] = {
        {"Double", [](float f) { return Variant(double(f)); }},
        {"text", [](float f) { return Variant(QString::number(double(f))); }},
        {"Integer or Currency",
         [](float f) {
             return f == std::floor(f) ? Variant(int16_t(f)) : Variant::currency(std::llround(double(f) * 10000));
         }},
    };
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.name);
        for (const char *mode : {"B", "I", "P"}) {
            SCOPED_TRACE(mode);
            const VArray expected = mode == QLatin1String("B") ? reference : FnBuildYld(asSingles, dap, mode);
            EXPECT_TRUE(FnBuildYld(retyped(asSingles, kind.as), dap, mode).sameAs(expected));
        }
    }
}

TEST(FnBuildYld, AnInputThatDoesNotConvertFailsOnlyTheMeasuresThatUseIt)
{
    const VArray dap = twoDapSets();
    const VArray clean = FnBuildYld(exactInputs(), dap, "B");
    const struct {
        int cause, measure; // cause 1 holds the input in its second sequela row
        const char *mode;
        bool fails;
    } cases[] = {
        {0, 7, "I", false}, {0, 7, "B", true},  {0, 3, "P", false}, {0, 4, "P", true},
        {1, 5, "P", false}, {1, 6, "I", false}, {1, 2, "I", true},  {1, 4, "B", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "cause " << c.cause << " measure " << c.measure << " mode " << c.mode);
        VArray adwip = exactInputs();
        const Variant bad(QStringLiteral("x"));
        if (c.cause == 0)
            adwip.at({0, 1, 0, 0, 2, c.measure}) = bad;
        else
            adwip.at({0, 1, 0, 1, 0, 0}).array().at({1, 2, c.measure}) = bad;
        MessageRecorder messages;
        const VArray yld = FnBuildYld(adwip, dap, c.mode, nullptr, &messages);
        if (c.fails) {
            EXPECT_FALSE(yld.isAllocated());
            EXPECT_EQ(messages.texts, QStringList({"13Type mismatch"}));
            continue;
        }
        EXPECT_TRUE(messages.texts.isEmpty());
        ASSERT_EQ(yld.rank(), 6);
        // The measure asked for is the one of the clean inputs, in the group and in its cause.
        const int f = c.mode == QLatin1String("I") ? 2 : 3;
        EXPECT_TRUE(yld.at({0, 1, 1, c.cause, 2, f}).sameAs(clean.at({0, 1, 1, c.cause, 2, f})));
        if (c.cause == 1) {
            EXPECT_TRUE(yld.at({0, 1, 1, 1, 0, 0})
                            .array()
                            .at({1, 2, f})
                            .sameAs(clean.at({0, 1, 1, 1, 0, 0}).array().at({1, 2, f})));
        }
    }
}

TEST(FnBuildYld, AnOverflowingCellHasNoValueAndIsNamed)
{
    // Cause 0 without sequelae: group 1's cases make its incidence YLD too large for single precision. Cause 1
    // with two sequelae: the same in the second row, which then adds nothing to the cause.
    VArray adwip = sixD(0, 1, 0, 1, 1, 7);
    const Epi fine = epi("F0-4", 2, 3.5, 0.2, 150, 2.5, 40);
    const Epi huge = epi("F5-w", 30, 40, 1, 3e38, 35, 60);
    for (int b = 0; b < 2; ++b) {
        setEpi(adwip, 0, b, 0, 0, fine);
        setEpi(adwip, 0, b, 0, 1, b == 1 ? huge : fine);
    }
    VArray x({vb::Dim{0, 1}, vb::Dim{0, 1}, vb::Dim{0, 7}});
    x.at({0, 0, 0}) = Variant("S01");
    x.at({1, 0, 0}) = Variant("S02");
    for (int m = 0; m < 2; ++m) {
        setEpi(x, 0, m, fine);
        setEpi(x, 1, m, m == 1 ? huge : fine);
    }
    adwip.at({0, 0, 0, 1, 0, 0}) = Variant(x);

    const VArray dap = dapMatrix({{"7", "0", "0", "", ""}});
    CellNames names;
    names.years = textList({"2001"});
    names.bpus = textList({"B1", "B2"});
    names.causes = VArray::make2D(2, 2);
    names.causes.at({0, 0}) = Variant("A01");
    names.causes.at({1, 0}) = Variant("A02");
    names.daps = dap;
    ErrorRecorder errors;
    const VArray yld = FnBuildYld(adwip, dap, "B", &errors, nullptr, &names);
    ASSERT_EQ(yld.rank(), 6);

    EXPECT_TRUE(isSingle(yld.at({0, 1, 0, 0, 0, 2}), iyldOf(fine, dap, 0)));
    EXPECT_TRUE(yld.at({0, 1, 0, 0, 1, 2}).isNull());
    EXPECT_TRUE(isSingle(yld.at({0, 0, 0, 0, 1, 2}), iyldOf(fine, dap, 0)));
    EXPECT_TRUE(isSingle(yld.at({0, 1, 0, 0, 1, 3}), pyldOf(huge, dap, 0))); // the other measure is fine
    const VArray &S = yld.at({0, 0, 0, 1, 0, 0}).array();
    EXPECT_TRUE(S.at({1, 1, 2}).isNull());
    EXPECT_TRUE(isSingle(yld.at({0, 0, 0, 1, 1, 2}), iyldOf(fine, dap, 0))); // sequela S01 alone

    QStringList named;
    for (const RecordedError &e : errors.errors)
        if (e.source == "FnBuildYld") {
            EXPECT_EQ(e.number, vb::err::Overflow);
            named << e.description;
        }
    EXPECT_EQ(named,
              QStringList({"Overflow: the IYLD of group F5-w (BPU B2, year 2001, cause A01, DAP set 7) has no value",
                           "Overflow: the IYLD of group F5-w, sequela 2 (BPU B1, year 2001, cause A02, DAP set 7) "
                           "has no value"}));

    // Past the limit the cells are counted, not named one by one.
    names.namedLimit = 1;
    ErrorRecorder few;
    FnBuildYld(adwip, dap, "I", &few, nullptr, &names);
    QStringList fewNamed;
    for (const RecordedError &e : few.errors)
        if (e.source == "FnBuildYld")
            fewNamed << e.description;
    ASSERT_EQ(fewNamed.size(), 2);
    EXPECT_EQ(fewNamed[1], "Overflow: 1 more cells have no value");
}
