// The small study the kernel and the stored-results tests compute: its kernel inputs and a smooth life table.
#pragma once
#include "ArrayText.h"
#include "kernel/BurdenKernel.h"
#include "platform/value/Variant.h"
#include <QStringList>
#include <initializer_list>

namespace vorntest {

inline const QStringList kYld{"F0-4", "F05-14", "F15-w", "M0-4", "M05-14", "M15-w"};
inline const QStringList kYll{"F0-14", "F15-w", "M0-14", "M15-w"};
inline const QStringList kCauses{"A0101", "A0102", "A0103"};

// A life table of single years 0 to lastAge with smooth female and male columns.
inline vb::VArray lifeTable(int lastAge)
{
    vb::VArray t = vb::VArray::make2D(lastAge + 1, 3);
    for (int age = 0; age <= lastAge; ++age) {
        t.at({age, 0}) = vb::Variant(int16_t(age));
        t.at({age, 1}) = vb::Variant(82.5 - 0.95 * age + 0.0025 * age * age);
        t.at({age, 2}) = vb::Variant(80.0 - 0.97 * age + 0.0028 * age * age);
    }
    return t;
}

// A DAP matrix from rows of texts (set, discount rate, age weighting, beta, C), as the computation window fills it.
inline vb::VArray dapRows(std::initializer_list<std::initializer_list<const char *>> rows)
{
    vb::VArray m = vb::VArray::make2D(int(rows.size()), 5);
    int r = 0;
    for (const auto &row : rows) {
        int c = 0;
        for (const char *cell : row)
            m.at({r, c++}) = vb::Variant(QString::fromLatin1(cell));
        ++r;
    }
    return m;
}

// Kernel inputs of one year (2020), two BPUs (B01, B02) and three causes, the second with sequelae S01 and S02;
// the six YLD groups of kYld and the four YLL groups of kYll, or the groups given (as many of each sex, the
// women's first). No DAP sets: each test chooses its own.
inline vorn::KernelInputs smallKernelInputs(const QStringList &yld = kYld, const QStringList &yll = kYll)
{
    const int nYld = int(yld.size()), nYll = int(yll.size());
    using vb::Dim;
    using vb::Variant;
    using vb::VArray;
    vorn::KernelInputs in;
    in.VctrYrLst = VArray::make1D(1);
    in.VctrYrLst.at({0}) = Variant(int16_t(2020));
    in.VctrBPULst = textList({"B01", "B02"});
    in.MtxCobCd = VArray::make2D(3, 2);
    for (int c = 0; c < 3; ++c)
        in.MtxCobCd.at({c, 0}) = Variant(kCauses[c]);
    in.MtxCobCd.at({1, 1}) = Variant(textList({"S01", "S02"}));
    in.ArrAsgYld = textList(yld);
    in.ArrAsgYll = textList(yll);
    in.MtxLTS = lifeTable(100);
    // Epidemiological fields 1 to 7: label, age at onset, duration, weight, incident cases, age of the prevalent
    // cases, prevalent cases.
    in.ArrADWIP = VArray({Dim{0, 0}, Dim{0, 1}, Dim{0, 0}, Dim{0, 2}, Dim{0, nYld - 1}, Dim{0, 7}});
    for (int b = 0; b < 2; ++b) {
        for (int c = 0; c < 3; ++c)
            for (int m = 0; m < nYld; ++m) {
                const int g = m % (nYld / 2);
                const double fields[] = {3.0 + 12 * g, 4, 0.2 + 0.1 * c, 100.0 + b, 5.0 + 12 * g, 40};
                in.ArrADWIP.at({0, b, 0, c, m, 1}) = Variant(yld[m]);
                for (int f = 0; f < 6; ++f)
                    in.ArrADWIP.at({0, b, 0, c, m, 2 + f}) = Variant(float(fields[f]));
            }
        VArray x({Dim{0, 1}, Dim{0, nYld - 1}, Dim{0, 7}});
        for (int s = 0; s < 2; ++s) {
            x.at({s, 0, 0}) = in.MtxCobCd.at({1, 1}).array().at({s});
            for (int m = 0; m < nYld; ++m) {
                const double fields[] = {2.0 + m, 1.0 + s, 0.3, 20, 3.0 + m, 10};
                x.at({s, m, 1}) = Variant(yld[m]);
                for (int f = 0; f < 6; ++f)
                    x.at({s, m, 2 + f}) = Variant(float(fields[f]));
            }
        }
        in.ArrADWIP.at({0, b, 0, 1, 0, 0}) = Variant(x);
    }
    in.ArrAGD = VArray({Dim{0, 0}, Dim{0, 1}, Dim{0, 0}, Dim{0, 0}, Dim{0, nYll - 1}, Dim{0, 1}});
    in.ArrDBC = VArray({Dim{0, 0}, Dim{0, 1}, Dim{0, 0}, Dim{0, 2}, Dim{0, nYll - 1}, Dim{0, 2}});
    for (int b = 0; b < 2; ++b)
        for (int m = 0; m < nYll; ++m) {
            in.ArrAGD.at({0, b, 0, 0, m, 0}) = Variant(yll[m]);
            in.ArrAGD.at({0, b, 0, 0, m, 1}) = Variant(m % 2 ? 72.5 : 4.25);
            for (int c = 0; c < 3; ++c) {
                in.ArrDBC.at({0, b, 0, c, m, 0}) = Variant::null();
                in.ArrDBC.at({0, b, 0, c, m, 1}) = Variant(yll[m]);
                in.ArrDBC.at({0, b, 0, c, m, 2}) = Variant(double(1 + c + m + b));
            }
        }
    return in;
}

} // namespace vorntest
