// The kernel's floor.
#include "PlainKernel.h"
#include "kernel/BurdenFormulas.h"
#include "kernel/VectorState.h"

namespace vorn::bench {

using vb::Variant;
using vb::VArray;

// Flattens the inputs once, so that run() does no Variant lookups in its inner loops. MtxDAP and
// MtxLTS are kept by reference and have to outlive this object.
PlainKernel::PlainKernel(const vorn::KernelInputs &kin) : m_dap(kin.MtxDAP), m_lts(kin.MtxLTS)
{
    const VArray &X = kin.ArrADWIP;
    const int years = X.ubound(1) + 1;
    // A BPU here is a year and BPU pair. With 2 years of 3 BPUs there are 6, and u = 4 is year 1,
    // BPU 1.
    m_bpus = years * (X.ubound(2) + 1); // each year's BPUs after the year before's
    m_causes = X.ubound(4) + 1;
    m_groups = X.ubound(5) + 1;
    m_yllGroups = kin.ArrAGD.ubound(5) + 1;
    m_daps = m_dap.ubound(1) + 1;
    // Empty and Null cells count as zero.
    auto f = [](const Variant &v) { return v.isEmpty() || v.isNull() ? 0.0f : v.toSingle(); };
    const int bpus = X.ubound(2) + 1;
    for (int u = 0; u < m_bpus; ++u)
        for (int c = 0; c < m_causes; ++c) {
            const int y = u / bpus, b = u % bpus;
            // A cause's cell holds either an array with one row per sequela or a plain value; the
            // plain case is treated as one sequela read straight from X. Only DAP set 0 is read,
            // and its values serve every set.
            const Variant &nested = X.at({y, b, 0, c, 0, 0});
            const int ns = nested.isArray() ? nested.array().ubound(1) + 1 : 1;
            // The counts come from the first year and BPU only. All others must have the same,
            // since run() steps through m_epi by these counts.
            if (u == 0)
                m_sequelae.push_back(ns);
            for (int q = 0; q < ns; ++q)
                for (int m = 0; m < m_groups; ++m)
                    for (int j = 2; j <= 7; ++j)
                        m_epi.push_back(f(nested.isArray() ? nested.array().at({q, m, j}) : X.at({y, b, 0, c, m, j})));
        }
    for (int u = 0; u < m_bpus; ++u)
        for (int m = 0; m < m_yllGroups; ++m)
            m_agd.push_back(f(kin.ArrAGD.at({u / bpus, u % bpus, 0, 0, m, 1})));
    for (int u = 0; u < m_bpus; ++u)
        for (int c = 0; c < m_causes; ++c)
            for (int m = 0; m < m_yllGroups; ++m)
                m_deaths.push_back(f(kin.ArrDBC.at({u / bpus, u % bpus, 0, c, m, 2})));
    for (int m = 0; m < m_yllGroups; ++m)
        m_sex.push_back(kin.ArrAsgYll.at({m}).toString().left(1));
}

double PlainKernel::run()
{
    const size_t cells = size_t(m_bpus) * m_daps * m_causes * m_groups;
    // The vectors are zeroed on each pass because m_yld is added to. Six floats go in and two come
    // out per DAP set: 1200 input floats with 4 sets give 200 * 4 * 2 = 1600.
    m_seq.assign(m_epi.size() / 6 * m_daps * 2, 0.0f);
    m_yld.assign(cells * 2, 0.0f);
    m_yll.assign(size_t(m_bpus) * m_daps * m_causes * m_yllGroups, 0.0f);
    m_daly.assign(cells * 2, 0.0f);
    std::vector<double> perDeath(static_cast<size_t>(m_yllGroups));
    double sum = 0;
    size_t seqAt = 0;
    for (int b = 0; b < m_bpus; ++b)
        for (int k = 0; k < m_daps; ++k) {
            const float r = m_dap.at({k, 1}).toSingle(), K = m_dap.at({k, 2}).toSingle();
            const AgeWeight w = AgeWeight::from(m_dap.at({k, 3}), m_dap.at({k, 4}));
            // As the kernel does: the loop pays no penalty for wider code that ran before it.
            clearUpperVectorState();
            // Nothing here depends on the cause, so it is worked out once per BPU and DAP set and
            // reused for all causes.
            for (int m = 0; m < m_yllGroups; ++m) {
                const float a = m_agd[size_t(b) * m_yllGroups + m];
                perDeath[size_t(m)] = FnYLLF(a, FnGetLE(m_lts, a, m_sex[size_t(m)]), r, K, w, nullptr);
            }
            // Goes back to the BPU's first input for each DAP set, while seqAt runs on, as each
            // set has outputs of its own.
            size_t epiAt = size_t(b) * epiPerBpu();
            for (int c = 0; c < m_causes; ++c) {
                // With 4 DAP sets and 10 causes, b = 1, k = 2, c = 3 is cell (1 * 4 + 2) * 10 + 3
                // = 63.
                const size_t cell = ((size_t(b) * m_daps + k) * m_causes + c);
                const int ns = m_sequelae[size_t(c)];
                for (int q = 0; q < ns; ++q)
                    for (int m = 0; m < m_groups; ++m, epiAt += 6) {
                        const float *e = m_epi.data() + epiAt;
                        const float vi = FnlYLD(e[0], e[1], e[2], r, K, w, e[3], nullptr);
                        const float vp = FnPYLD(e[4], e[2], K, w, e[5], nullptr);
                        m_seq[seqAt++] = vi;
                        m_seq[seqAt++] = vp;
                        m_yld[(cell * m_groups + m) * 2] += vi;
                        m_yld[(cell * m_groups + m) * 2 + 1] += vp;
                    }
                for (int m = 0; m < m_yllGroups; ++m) {
                    // Multiplied in double and rounded to float once.
                    const float yll = float(m_deaths[(size_t(b) * m_causes + c) * m_yllGroups + m]
                                            * perDeath[size_t(m)]);
                    m_yll[cell * m_yllGroups + m] = yll;
                    // YLL may have more groups than YLD; the extra ones get no DALY. The sequela
                    // loop has to be finished by now, as m_yld is read as a total.
                    if (m < m_groups) {
                        m_daly[(cell * m_groups + m) * 2] = m_yld[(cell * m_groups + m) * 2] + yll;
                        m_daly[(cell * m_groups + m) * 2 + 1] = m_yld[(cell * m_groups + m) * 2 + 1] + yll;
                        sum += m_daly[(cell * m_groups + m) * 2];
                    }
                }
            }
        }
    return sum;
}

size_t PlainKernel::epiPerBpu() const
{
    // Causes with 1 and 3 sequelae over 20 groups take 4 * 20 * 6 = 480 floats.
    size_t n = 0;
    for (int ns : m_sequelae)
        n += size_t(ns) * size_t(m_groups) * 6;
    return n;
}

} // namespace vorn::bench
