// Pieces the builders share: per-DAP-set error de-duplication and the DAP row as the formulas take it.
#pragma once
#include "compinputs/MessageSink.h"
#include "kernel/BurdenFormulas.h"
#include "platform/value/Step.h"
#include "platform/value/Variant.h"
#include <QSet>
#include <QString>
#include <vector>

namespace vorn::kernel_detail {

// Forwards each distinct (number, description, source) once. The formulas run once per group and cause; an
// invalid DAP parameter would otherwise record the same error hundreds of thousands of times, and the error log
// repeats the whole list at every record.
class OnceErrorSink : public vb::ErrorSink
{
public:
    explicit OnceErrorSink(vb::ErrorSink *target) : m_target(target) {}
    void record(int number, const QString &description, const QString &source) override
    {
        if (!m_target)
            return;
        const QString key = QString::number(number) + QChar(0x1f) + description + QChar(0x1f) + source;
        if (m_seen.contains(key))
            return;
        m_seen.insert(key);
        m_target->record(number, description, source);
    }

private:
    vb::ErrorSink *m_target;
    QSet<QString> m_seen;
};

// One DAP set's r and K (single precision) and Beta and C, converted on first use as the formulas need them.
class DapRow
{
public:
    DapRow(const vb::VArray &MtxDAP, int row, vb::ErrorSink *errors) : m_dap(&MtxDAP), m_row(row), m_errors(errors) {}

    float r() { convert(); return m_r; }
    float K() { convert(); return m_K; }
    const AgeWeight &weight() { convert(); return m_w; }
    vb::ErrorSink *errors() { return &m_errors; }

private:
    void convert()
    {
        if (m_converted)
            return;
        m_r = m_dap->at({m_row, 1}).toSingle();
        m_K = m_dap->at({m_row, 2}).toSingle();
        m_w = AgeWeight::from(m_dap->at({m_row, 3}), m_dap->at({m_row, 4}));
        m_converted = true;
    }

    const vb::VArray *m_dap;
    int m_row;
    OnceErrorSink m_errors;
    bool m_converted = false;
    float m_r = 0, m_K = 0;
    AgeWeight m_w;
};

inline std::vector<DapRow> dapRows(const vb::VArray &MtxDAP, int lastRow, vb::ErrorSink *errors)
{
    std::vector<DapRow> rows;
    rows.reserve(size_t(lastRow + 1));
    for (int k = 0; k <= lastRow; ++k)
        rows.emplace_back(MtxDAP, k, errors);
    return rows;
}

// The builders' error box: the number followed directly by the description, for positive numbers.
inline void reportBuilderError(MessageSink *messages, const vb::VbError &e)
{
    if (e.number() > 0)
        showMessage(messages, QString::number(e.number()) + e.description());
}

inline bool isMissing(const vb::Variant &v) { return v.isEmpty() || v.isNull(); }

} // namespace vorn::kernel_detail
