// The kernel's floor: its formulas in a plain loop over flat floats, on a run's own inputs and reused memory.
#pragma once
#include "kernel/BurdenKernel.h"
#include <QString>
#include <vector>

namespace vorn::bench {

class PlainKernel
{
public:
    explicit PlainKernel(const vorn::KernelInputs &kin);
    // One pass; the output vectors keep their memory from the pass before.
    double run();

private:
    size_t epiPerBpu() const;
    const vb::VArray &m_dap;
    const vb::VArray &m_lts;
    int m_bpus = 0, m_causes = 0, m_groups = 0, m_yllGroups = 0, m_daps = 0;
    std::vector<int> m_sequelae;
    std::vector<float> m_epi, m_agd, m_deaths, m_seq, m_yld, m_yll, m_daly;
    std::vector<QString> m_sex;
};

} // namespace vorn::bench
