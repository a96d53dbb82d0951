// Burden kernel benchmark: fills ArrYld, ArrYll and ArrDaly from synthetic inputs and compares the time with a
// plain loop over flat float arrays calling the same formula functions, and the memory the result arrays hold
// with 8 bytes per stored number.
//
//   kernel_bench [--bpus N] [--causes N] [--groups N] [--rounds N]
//   defaults 200 BPUs, 100 causes, 40 age-sex groups, 4 rounds (one on fresh memory, the rest on reused memory)
// It prints a digest of every result cell (kinds and exact bits), so two builds can be shown to compute the same
// cells; under callgrind, the kernel and the plain loop are the functions BdnKernal and plainLoop.
#include "kernel/BurdenFormulas.h"
#include "kernel/BurdenKernel.h"
#include "kernel/DalyBuilder.h"
#include "kernel/YldBuilder.h"
#include "kernel/YllBuilder.h"
#include "kernel/VectorState.h"
#include <QCoreApplication>
#include <QStringList>
#include <chrono>
#include <climits>
#include <cstdint>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <malloc.h>
#include <random>
#include <unordered_set>
#include <vector>

using namespace vorn;
using vb::Dim;
using vb::Variant;
using vb::VArray;

namespace {

struct Sizes {
    int years = 1, bpus = 200, daps = 4, causes = 100, sequelae = 2, groups = 40;
    int rounds = 4;
};

// Heap bytes in use (small blocks and mapped blocks).
size_t heapInUse()
{
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

double threadCpu()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Wall-clock and CPU time of one phase; the CPU time is less disturbed by other work on a shared machine.
struct Timing {
    double wall = 0, cpu = 0;
    std::chrono::steady_clock::time_point w0;
    double c0 = 0;
    void start()
    {
        w0 = std::chrono::steady_clock::now();
        c0 = threadCpu();
    }
    void stop()
    {
        wall = seconds(w0, std::chrono::steady_clock::now());
        cpu = threadCpu() - c0;
    }
};

QStringList groupLabels(int groups)
{
    // groups / 2 five-year starts per sex, the last one open; sorted as text like the study's lists.
    const int n = groups / 2;
    QStringList labels;
    for (const QString &sex : {QStringLiteral("F"), QStringLiteral("M")})
        for (int j = 0; j < n; ++j) {
            const int s = 5 * j;
            const QString start = s > 0 && s < 10 ? QStringLiteral("0%1").arg(s) : QString::number(s);
            labels << (j + 1 == n ? QStringLiteral("%1%2-w").arg(sex).arg(s)
                                  : QStringLiteral("%1%2-%3").arg(sex, start).arg(s + 4));
        }
    labels.sort();
    return labels;
}

double startOf(const QString &label)
{
    return label.mid(1, label.indexOf(QLatin1Char('-')) - 1).toDouble();
}

// The inputs of both runs: the kernel's arrays of cells and the same numbers as flat floats.
struct Inputs {
    KernelInputs kernel;
    // Flat copies, index ((b * causes + c) * sequelae + s) * groups + m for the epidemiology, b * groups + m for
    // the age at death and (b * causes + c) * groups + m for the deaths.
    std::vector<float> ago, durn, dwt, inc, agp, prev, agd, deaths;
    std::vector<QString> sex;
};

Inputs makeInputs(const Sizes &z)
{
    Inputs in;
    KernelInputs &k = in.kernel;
    std::mt19937 rng(20240601);
    std::uniform_real_distribution<double> u(0, 1);
    const QStringList labels = groupLabels(z.groups);
    std::vector<Variant> labelCells;
    for (const QString &l : labels)
        labelCells.emplace_back(l);

    k.VctrYrLst = VArray::make1D(1);
    k.VctrYrLst.at({0}) = Variant(int16_t(2020));
    k.VctrBPULst = VArray::make1D(z.bpus);
    for (int b = 0; b < z.bpus; ++b)
        k.VctrBPULst.at({b}) = Variant(QStringLiteral("B%1").arg(b, 4, 10, QLatin1Char('0')));
    k.MtxCobCd = VArray::make2D(z.causes, 2);
    for (int c = 0; c < z.causes; ++c) {
        k.MtxCobCd.at({c, 0}) = Variant(QStringLiteral("A%1").arg(c, 4, 10, QLatin1Char('0')));
        VArray codes = VArray::make1D(z.sequelae);
        for (int s = 0; s < z.sequelae; ++s)
            codes.at({s}) = Variant(QStringLiteral("S%1%2").arg(c, 4, 10, QLatin1Char('0')).arg(s));
        k.MtxCobCd.at({c, 1}) = Variant(codes);
    }
    VArray asg = VArray::make1D(z.groups);
    for (int m = 0; m < z.groups; ++m)
        asg.at({m}) = labelCells[size_t(m)];
    k.ArrAsgYld = asg;
    k.ArrAsgYll = asg;
    k.MtxDAP = VArray::make2D(4, 5);
    const char *dap[4][5] = {{"0", "0", "0", "", ""},
                             {"1", "0.03", "1", "0.04", "0.1658"},
                             {"2", "0", "1", "0.04", "0.1658"},
                             {"3", "0.03", "0", "", ""}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            k.MtxDAP.at({r, c}) = Variant(QString::fromLatin1(dap[r][c]));
    k.MtxLTS = VArray::make2D(101, 3);
    for (int a = 0; a <= 100; ++a) {
        k.MtxLTS.at({a, 0}) = Variant(int16_t(a));
        k.MtxLTS.at({a, 1}) = Variant(82.5 - 0.95 * a + 0.0025 * a * a);
        k.MtxLTS.at({a, 2}) = Variant(80.0 - 0.97 * a + 0.0028 * a * a);
    }

    const size_t nEpi = size_t(z.bpus) * z.causes * z.sequelae * z.groups;
    for (auto *v : {&in.ago, &in.durn, &in.dwt, &in.inc, &in.agp, &in.prev})
        v->resize(nEpi);
    in.agd.resize(size_t(z.bpus) * z.groups);
    in.deaths.resize(size_t(z.bpus) * z.causes * z.groups);
    for (const QString &l : labels)
        in.sex.push_back(l.left(1));

    k.ArrADWIP = VArray({Dim{0, 0}, Dim{0, z.bpus - 1}, Dim{0, 0}, Dim{0, z.causes - 1}, Dim{0, z.groups - 1},
                         Dim{0, 7}});
    k.ArrAGD = VArray({Dim{0, 0}, Dim{0, z.bpus - 1}, Dim{0, 0}, Dim{0, 0}, Dim{0, z.groups - 1}, Dim{0, 1}});
    k.ArrDBC = VArray({Dim{0, 0}, Dim{0, z.bpus - 1}, Dim{0, 0}, Dim{0, z.causes - 1}, Dim{0, z.groups - 1},
                       Dim{0, 2}});
    for (int b = 0; b < z.bpus; ++b) {
        for (int m = 0; m < z.groups; ++m) {
            const float a = float(startOf(labels[m]) + 1 + 3 * u(rng));
            in.agd[size_t(b) * z.groups + m] = a;
            k.ArrAGD.at({0, b, 0, 0, m, 0}) = labelCells[size_t(m)];
            k.ArrAGD.at({0, b, 0, 0, m, 1}) = Variant(a);
        }
        for (int c = 0; c < z.causes; ++c) {
            VArray x({Dim{0, z.sequelae - 1}, Dim{0, z.groups - 1}, Dim{0, 7}});
            for (int s = 0; s < z.sequelae; ++s) {
                x.at({s, 0, 0}) = k.MtxCobCd.at({c, 1}).array().at({s});
                for (int m = 0; m < z.groups; ++m) {
                    const size_t i = ((size_t(b) * z.causes + c) * z.sequelae + s) * z.groups + m;
                    const double start = startOf(labels[m]);
                    in.ago[i] = float(start + 4 * u(rng));
                    in.durn[i] = float(0.5 + 20 * u(rng));
                    in.dwt[i] = float(0.05 + 0.5 * u(rng));
                    in.inc[i] = float(std::floor(1000 * u(rng)));
                    in.agp[i] = float(start + 4 * u(rng));
                    in.prev[i] = float(std::floor(5000 * u(rng)));
                    const float f[] = {in.ago[i], in.durn[i], in.dwt[i], in.inc[i], in.agp[i], in.prev[i]};
                    x.at({s, m, 1}) = labelCells[size_t(m)];
                    for (int j = 0; j < 6; ++j)
                        x.at({s, m, 2 + j}) = Variant(f[j]);
                }
            }
            k.ArrADWIP.at({0, b, 0, c, 0, 0}) = Variant(x);
            for (int m = 0; m < z.groups; ++m) {
                k.ArrADWIP.at({0, b, 0, c, m, 1}) = labelCells[size_t(m)];
                const float d = float(std::floor(50 * u(rng)));
                in.deaths[(size_t(b) * z.causes + c) * z.groups + m] = d;
                k.ArrDBC.at({0, b, 0, c, m, 0}) = Variant::null();
                k.ArrDBC.at({0, b, 0, c, m, 1}) = labelCells[size_t(m)];
                k.ArrDBC.at({0, b, 0, c, m, 2}) = Variant(d);
            }
        }
    }
    return in;
}

// The plain loop's results, flat.
struct Flat {
    std::vector<float> seqI, seqP, yldI, yldP, yll, dalyI, dalyP;
    std::vector<double> perDeath;
};

[[gnu::noinline]] Flat plainLoop(const Inputs &in, const Sizes &z)
{
    Flat f;
    const size_t cells = size_t(z.bpus) * z.daps * z.causes * z.groups;
    f.seqI.resize(cells * z.sequelae);
    f.seqP.resize(cells * z.sequelae);
    for (auto *v : {&f.yldI, &f.yldP, &f.yll, &f.dalyI, &f.dalyP})
        v->resize(cells);
    f.perDeath.resize(size_t(z.bpus) * z.daps * z.groups);
    const VArray &dap = in.kernel.MtxDAP;
    for (int b = 0; b < z.bpus; ++b)
        for (int k = 0; k < z.daps; ++k) {
            const float r = dap.at({k, 1}).toSingle(), K = dap.at({k, 2}).toSingle();
            const AgeWeight w = AgeWeight::from(dap.at({k, 3}), dap.at({k, 4}));
            // As the kernel does: the loop pays no penalty for wider code that ran before it.
            clearUpperVectorState();
            for (int m = 0; m < z.groups; ++m) {
                const float a = in.agd[size_t(b) * z.groups + m];
                const float L = FnGetLE(in.kernel.MtxLTS, a, in.sex[size_t(m)]);
                f.perDeath[(size_t(b) * z.daps + k) * z.groups + m] = FnYLLF(a, L, r, K, w, nullptr);
            }
            for (int c = 0; c < z.causes; ++c) {
                const size_t cell = ((size_t(b) * z.daps + k) * z.causes + c) * z.groups;
                for (int m = 0; m < z.groups; ++m) {
                    float sumI = 0, sumP = 0;
                    for (int s = 0; s < z.sequelae; ++s) {
                        const size_t i = ((size_t(b) * z.causes + c) * z.sequelae + s) * z.groups + m;
                        const float vi = FnlYLD(in.ago[i], in.durn[i], in.dwt[i], r, K, w, in.inc[i], nullptr);
                        const float vp = FnPYLD(in.agp[i], in.dwt[i], K, w, in.prev[i], nullptr);
                        f.seqI[(cell + m) * z.sequelae + s] = vi;
                        f.seqP[(cell + m) * z.sequelae + s] = vp;
                        sumI += vi;
                        sumP += vp;
                    }
                    f.yldI[cell + m] = sumI;
                    f.yldP[cell + m] = sumP;
                    const float yll = float(in.deaths[(size_t(b) * z.causes + c) * z.groups + m]
                                            * f.perDeath[(size_t(b) * z.daps + k) * z.groups + m]);
                    f.yll[cell + m] = yll;
                    f.dalyI[cell + m] = sumI + yll;
                    f.dalyP[cell + m] = sumP + yll;
                }
            }
        }
    return f;
}

// Cells and nested arrays reachable from a result array, each shared block counted once.
struct Census {
    size_t cells = 0; // 16-byte cells, top level and nested
    size_t nestedArrays = 0;
    size_t numbers = 0; // cells holding a number
    std::unordered_set<const void *> seen;

    void walk(const VArray &a, bool countCells)
    {
        if (!a.isAllocated())
            return;
        const Variant *d = a.data();
        if (countCells) {
            if (!seen.insert(d).second)
                countCells = false; // storage shared with an array already counted
            else
                cells += a.size();
        }
        for (size_t i = 0; i < a.size(); ++i) {
            if (d[i].isNumberType())
                ++numbers;
            else if (d[i].isArray()) {
                const bool fresh = !seen.count(d[i].array().data());
                if (fresh)
                    ++nestedArrays;
                walk(d[i].array(), true);
            }
        }
    }
};

// A digest of every cell of a result array (kinds and exact bits, nested arrays too), read by value: two runs
// that agree on it computed the same cells.
struct Digest {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void *p, size_t n)
    {
        const auto *b = static_cast<const unsigned char *>(p);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    }
    void cell(const Variant &v)
    {
        const int type = int(v.type());
        bytes(&type, sizeof type);
        if (v.isArray()) {
            array(v.array());
        } else if (v.isString()) {
            const QString s = v.toString();
            bytes(s.constData(), size_t(s.size()) * sizeof(QChar));
        } else if (v.type() == vb::VarType::Single) {
            const float f = v.toSingle();
            bytes(&f, sizeof f);
        } else if (v.isNumberType()) {
            const double d = v.toDouble();
            bytes(&d, sizeof d);
        }
    }
    void array(const VArray &a)
    {
        for (int d = 1; d <= a.rank(); ++d) {
            const int b[2] = {a.lbound(d), a.ubound(d)};
            bytes(b, sizeof b);
        }
        for (size_t i = 0; i < a.size(); ++i)
            cell(a.cellAt(i));
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Sizes z;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const int v = args[i + 1].toInt();
        if (args[i] == QLatin1String("--bpus"))
            z.bpus = v;
        else if (args[i] == QLatin1String("--causes"))
            z.causes = v;
        else if (args[i] == QLatin1String("--groups"))
            z.groups = v;
        else if (args[i] == QLatin1String("--rounds"))
            z.rounds = std::max(2, v);
    }
    std::printf("kernel_bench: %d year x %d BPUs x %d DAP sets x %d causes (%d sequelae each) x %d age-sex groups\n",
                z.years, z.bpus, z.daps, z.causes, z.sequelae, z.groups);

    Inputs in = makeInputs(z);

    // Freed memory stays with the process, so a second round runs on memory already mapped: the difference
    // between the rounds is the cost of first touching fresh pages, which on some machines dominates.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);

    Timing kernelCold, kernelWarm, plainCold, plainWarm;
    size_t held = 0;
    ResultArrays results;
    VArray check;
    Flat flat;
    // Round 0 runs on fresh memory; the later rounds reuse it, and the fastest of them is the one least
    // disturbed by other work on the machine.
    for (int round = 0; round < z.rounds; ++round) {
        results.clearArrays();
        flat = Flat();
        const size_t heapBefore = heapInUse();
        Timing tk, tp;
        tk.start();
        BdnKernal(in.kernel, results, check, KernelContext{nullptr, nullptr, nullptr, 1});
        tk.stop();
        held = heapInUse() - heapBefore;
        tp.start();
        flat = plainLoop(in, z);
        tp.stop();
        if (round == 0) {
            kernelCold = tk;
            plainCold = tp;
        } else {
            if (round == 1 || tk.cpu < kernelWarm.cpu)
                kernelWarm = tk;
            if (round == 1 || tp.cpu < plainWarm.cpu)
                plainWarm = tp;
        }
        if (round + 1 < z.rounds) {
            // Release both before the next round so each finds its memory already mapped.
            const ResultArrays keep;
            results = keep;
            flat = Flat();
        }
    }

    // The two runs must agree on what they computed.
    double worst = 0;
    for (int b = 0; b < z.bpus; b += 7)
        for (int k = 0; k < z.daps; ++k)
            for (int c = 0; c < z.causes; c += 3)
                for (int m = 0; m < z.groups; ++m) {
                    const size_t cell = ((size_t(b) * z.daps + k) * z.causes + c) * z.groups + m;
                    const double kernelI = results.ArrDaly.at({0, b, k, c, m, 2}).toDouble();
                    worst = std::max(worst, std::fabs(kernelI - flat.dalyI[cell]) / std::max(1.0, std::fabs(kernelI)));
                    const double seq = results.ArrYld.at({0, b, k, c, 0, 0}).array().at({1, m, 3}).toDouble();
                    worst = std::max(worst, std::fabs(seq - flat.seqP[cell * z.sequelae + 1]));
                }

    Digest digest;
    digest.array(results.ArrYld);
    digest.array(results.ArrYll);
    digest.array(results.ArrDaly);
    std::printf("digest of the results             : %016llx\n", static_cast<unsigned long long>(digest.h));

    Census census;
    census.walk(results.ArrYld, true);
    census.walk(results.ArrYll, true);
    census.walk(results.ArrDaly, true);
    const size_t groupCells = size_t(z.years) * z.bpus * z.daps * z.causes * z.groups;
    const size_t numbersYld = groupCells * 2 + groupCells * z.sequelae * 2;
    const size_t numbersYll = groupCells;
    const size_t numbersDalyCause = groupCells * 2;
    const size_t numbersDalySequelae = groupCells * z.sequelae * 2;
    const size_t stored = numbersYld + numbersYll + numbersDalyCause + numbersDalySequelae;

    std::printf(
        "                                    wall s  (cpu s)   fresh memory  |  wall s  (cpu s)   memory reused (fastest)\n");
    std::printf("kernel (BdnKernal)                : %7.3f (%7.3f)                |  %7.3f (%7.3f)\n", kernelCold.wall,
                kernelCold.cpu, kernelWarm.wall, kernelWarm.cpu);
    std::printf("plain loop over flat floats       : %7.3f (%7.3f)                |  %7.3f (%7.3f)\n", plainCold.wall,
                plainCold.cpu, plainWarm.wall, plainWarm.cpu);
    std::printf("kernel / plain loop               : %7.2f  %7.2f                  |  %7.2f  %7.2f   (target <= 1.5)\n",
                kernelCold.wall / plainCold.wall, kernelCold.cpu / plainCold.cpu, kernelWarm.wall / plainWarm.wall,
                kernelWarm.cpu / plainWarm.cpu);
    std::printf("largest difference kernel - plain : %.3g\n", worst);
    std::printf("stored numbers                    : %zu (YLD %zu, YLL %zu, DALY %zu + sequela rows %zu)\n", stored,
                numbersYld, numbersYll, numbersDalyCause, numbersDalySequelae);
    std::printf("cells (16 bytes) held             : %zu in %zu nested arrays; number cells seen %zu\n", census.cells,
                census.nestedArrays, census.numbers);
    std::printf("heap held by the result arrays    : %8.1f MB\n", held / 1e6);
    std::printf("8 bytes per stored number         : %8.1f MB\n", stored * 8 / 1e6);
    std::printf("held / flat                       : %8.2f   (target <= 4)\n", double(held) / double(stored * 8));
    std::printf("held / flat, DALY sequela rows not counted as stored: %.2f\n",
                double(held) / double((stored - numbersDalySequelae) * 8));
    // The kernel's stages one by one, on memory already mapped: the round's results are released first.
    results = ResultArrays();
    flat = Flat();
    {
        const KernelInputs &k = in.kernel;
        Timing t[5];
        t[0].start();
        const VArray yld = FnBuildYld(k.ArrADWIP, k.MtxDAP, k.IOrP);
        t[0].stop();
        t[1].start();
        const VArray perDeath = FnYllPerDth(k.ArrAGD, k.MtxDAP, k.MtxLTS);
        t[1].stop();
        t[2].start();
        const VArray yll = FnBuildYll(k.ArrDBC, perDeath);
        t[2].stop();
        t[3].start();
        const Variant daly = FnBuildDaly(yld, yll, k.ArrAsgYld, k.ArrAsgYll);
        t[3].stop();
        ResultArrays r{yld, yll, daly.array(), {}, {}, {}};
        t[4].start();
        BuildLabels(r, LabelSources{k.VctrYrLst, k.VctrBPULst, k.MtxDAP, k.MtxCobCd, k.ArrAsgYld, k.ArrAsgYll});
        t[4].stop();
        std::printf(
            "stages (cpu s)                    : YLD %.3f, YLL per death %.3f, YLL %.3f, DALY %.3f, labels %.3f\n",
            t[0].cpu, t[1].cpu, t[2].cpu, t[3].cpu, t[4].cpu);
    }

    return 0;
}
