// The stored keys of a result table against the study's years, BPUs and DAP ids.
#include "results/StoredKeyCensus.h"
#include "platform/value/Runtime.h"
#include <QHash>
#include <QSet>
#include <cmath>
#include <map>

namespace vorn::stored {

using vb::Variant;

namespace {

QString lbl(const char *s)
{
    return QString::fromLatin1(s);
}

// A year as the key compares it: a number by its value, a text by its folded bytes.
QByteArray yearKey(const Variant &v)
{
    // Seventeen significant digits tell any two doubles apart, and the value alone counts, so 2010
    // stored as an integer or as a double gives the same key "2010".
    if (v.isNumberType())
        return QByteArray::number(v.toDouble(), 'g', 17);
    // The leading "t" keeps a text year apart from a number: the text "2010" becomes "t2010" and
    // does not match the number 2010.
    return QByteArrayLiteral("t") + foldedKey(v);
}

QByteArray pairKey(const Variant &bpu, const Variant &year)
{
    // The separator keeps the two parts from running together: without it, "1" with "23" and "12"
    // with "3" would give the same key.
    return foldedKey(bpu) + '\x1f' + yearKey(year);
}

bool possibleDapId(const Variant &v)
{
    if (!v.isNumberType())
        return false;
    const double d = v.toDouble();
    // 0, 3 and 32767 pass; -1, 2.5 and 32768 do not.
    return d >= 0 && d == std::floor(d) && d < 32768;
}

// The (BPU, year) pairs of the table, each with the DAP ids of its rows when asked for them (with their counts).
struct Pair {
    Variant bpu, year;
};

class Census
{
public:
    Census(db::Database &db, const ResultTableDef &t) : m_db(db), m_table(lbl(t.table)) {}

    // The leading key column: "BPUID", "YEAR", or empty when the key leads with neither pair.
    QString leader()
    {
        // Places in the primary key count from 1; 0 means the column is not part of it or was not
        // met.
        int bpuAt = 0, yearAt = 0;
        db::Query q = m_db.query(QStringLiteral("PRAGMA table_info(\"%1\")").arg(m_table));
        while (q.next()) {
            const QString name = q.value(1).toString().toUpper();
            const int pk = int(q.value(5).toLong());
            if (name == lbl("BPUID"))
                bpuAt = pk;
            else if (name == lbl("YEAR"))
                yearAt = pk;
        }
        // Both columns must hold the first two places, since the walk in pairs() searches by the
        // first column alone and then by the second within it.
        if (bpuAt == 1 && yearAt == 2)
            return lbl("BPUID");
        if (yearAt == 1 && bpuAt == 2)
            return lbl("YEAR");
        return {};
    }

    // Every distinct (BPU, year) of the table.
    std::vector<Pair> pairs(const QString &first)
    {
        std::vector<Pair> out;
        // Without a fitting key each MIN search could read the whole table, so a single grouped
        // pass takes their place.
        if (first.isEmpty()) {
            db::Query q = m_db.query(
                QStringLiteral("SELECT BPUID, YEAR FROM \"%1\" GROUP BY BPUID, YEAR").arg(m_table));
            while (q.next())
                out.push_back({q.value(0), q.value(1)});
            return out;
        }
        const QString second = first == lbl("YEAR") ? lbl("BPUID") : lbl("YEAR");
        // MIN over no rows is Null, which ends each loop. With BPUs 1 and 2 and years 1990 and
        // 2010 in both, the outer loop makes 3 searches and the inner one 3 for each BPU: 9
        // searches for 4 pairs, however many rows these have.
        for (Variant a = smallest(first, {}, {}, {}); !a.isNull(); a = smallest(first, {}, {}, a))
            for (Variant b = smallest(second, first, a, {}); !b.isNull(); b = smallest(second, first, a, b))
                out.push_back(first == lbl("BPUID") ? Pair{a, b} : Pair{b, a});
        return out;
    }

    // The DAP ids of a pair's rows.
    std::vector<Variant> dapIds(const Pair &p)
    {
        std::vector<Variant> out;
        const QString sql = QStringLiteral("SELECT MIN(DAPID) FROM \"%1\" WHERE BPUID = ? AND YEAR = ?").arg(m_table);
        const QString after = sql + lbl(" AND DAPID > ?");
        // The same stepping as in pairs(): each search asks for the smallest id above the last
        // one, until none is left.
        for (Variant d = one(sql, {p.bpu, p.year}); !d.isNull(); d = one(after, {p.bpu, p.year, d}))
            out.push_back(d);
        return out;
    }

    // The condition's placeholders are filled from params in order, so both must list their values
    // alike.
    qint64 rows(const QString &where, const db::Params &params)
    {
        return one(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE ").arg(m_table) + where, params).toLong();
    }

private:
    // The smallest value of column after `above` (none: from the start), within equal (if set) = value.
    Variant smallest(const QString &column, const QString &equal, const Variant &value, const Variant &above)
    {
        // Column and table names cannot be bound as parameters, so they are written into the text;
        // the values are bound.
        QString sql = QStringLiteral("SELECT MIN(%1) FROM \"%2\"").arg(column, m_table);
        db::Params params;
        QStringList where;
        if (!equal.isEmpty()) {
            where << equal + lbl(" = ?");
            params.push_back(value);
        }
        // An Empty bound starts from the smallest value. This value must be pushed after the one
        // for the equality, in the order of the question marks.
        if (!above.isEmpty()) {
            where << column + lbl(" > ?");
            params.push_back(above);
        }
        if (!where.isEmpty())
            sql += lbl(" WHERE ") + where.join(lbl(" AND "));
        return one(sql, params);
    }
    Variant one(const QString &sql, const db::Params &params)
    {
        db::Query q = m_db.query(sql, params);
        return q.next() ? q.value(0) : Variant::null();
    }

    db::Database &m_db;
    QString m_table;
};

} // namespace

qint64 nameKeysOutside(db::Database &db, const ResultTableDef &t, const StudyLists &l, vb::ErrorSink *errors)
{
    Census census(db, t);
    // The sets hold the folded keys rather than the values, so table and study must both go
    // through foldedKey and yearKey to be comparable.
    QSet<QByteArray> studyBpus, studyYears, held;
    for (int b = 0; b < l.nBpus; ++b)
        studyBpus.insert(foldedKey(l.bpu(b)));
    for (int y = 0; y < l.nYears; ++y)
        studyYears.insert(yearKey(l.year(y)));
    // The BPUs and years of every study of the file.
    QSet<QByteArray> anyBpu;
    {
        db::Query q = db.query(
            lbl("SELECT b.BPUID, s.Year FROM \"_DctBPU\" b JOIN \"_DctBDS\" s ON s.BDSId = b.BDSId"));
        while (q.next()) {
            held.insert(pairKey(q.value(0), q.value(1)));
            anyBpu.insert(foldedKey(q.value(0)));
        }
    }
    const QString table = lbl(t.table);
    // Named in the order met, each with its rows: BPUs no study has, then the years of the study's BPUs.
    std::map<QByteArray, std::pair<QString, qint64>> bpusOut, yearsOut;
    // The maps sort by key, so these lists keep the order in which the keys were first met.
    std::vector<QByteArray> bpuOrder, yearOrder;
    std::vector<std::pair<QString, qint64>> dapsOut;
    const auto add = [](std::map<QByteArray, std::pair<QString, qint64>> &to, std::vector<QByteArray> &order,
                        const QByteArray &key, const QString &what, qint64 n) {
        // The first text met for a key stays and later pairs add only their rows: an unknown BPU
        // with 10 rows in 1990 and 5 in 2010 is named once with 15.
        auto [it, fresh] = to.try_emplace(key, what, 0);
        if (fresh)
            order.push_back(key);
        it->second.second += n;
    };
    const QString pairRows = lbl("BPUID = ? AND YEAR = ?");
    for (const Pair &p : census.pairs(census.leader())) {
        const QByteArray bpu = foldedKey(p.bpu), year = yearKey(p.year);
        const bool ours = studyBpus.contains(bpu);
        // A pair of the study itself can only be wrong in its DAP ids. This test comes before the
        // one on held, which may list the study's own pairs too and would skip them unchecked.
        if (ours && studyYears.contains(year)) {
            for (const Variant &d : census.dapIds(p))
                if (!possibleDapId(d))
                    dapsOut.push_back({QStringLiteral("the DAP id %1 (BPU %2, year %3)")
                                           .arg(d.isNull() ? lbl("(Null)") : vb::CStr(d), vb::CStr(p.bpu),
                                                vb::CStr(p.year)),
                                       census.rows(pairRows + lbl(" AND DAPID = ?"), {p.bpu, p.year, d})});
            continue;
        }
        if (held.contains(pairKey(p.bpu, p.year)))
            continue; // another study's rows
        // Rows are counted only for pairs that will be named, so another study's pairs cost no
        // count.
        const qint64 n = census.rows(pairRows, {p.bpu, p.year});
        // A pair goes under its BPU only when neither the study nor the file has that BPU;
        // otherwise it goes under its year, summed over the BPUs concerned.
        if (!ours && !anyBpu.contains(bpu))
            add(bpusOut, bpuOrder, bpu, QStringLiteral("the BPU ") + vb::CStr(p.bpu), n);
        else
            add(yearsOut, yearOrder, year, QStringLiteral("the year ") + vb::CStr(p.year), n);
    }
    qint64 named = 0;
    const auto name = [&](const QString &what, qint64 n, const char *whose) {
        // Counted before the check for a sink, so the returned total of rows is the same when
        // errors is null.
        named += n;
        if (errors)
            errors->record(vb::err::SubscriptOutOfRange,
                           QStringLiteral("The table %1 holds %2 rows of %3, which %4: they are not loaded")
                               .arg(table, QString::number(n), what, lbl(whose)),
                           loaderSource());
    };
    for (const QByteArray &k : bpuOrder)
        name(bpusOut[k].first, bpusOut[k].second, "no study of the file has");
    for (const QByteArray &k : yearOrder)
        name(yearsOut[k].first, yearsOut[k].second, "the study does not have");
    for (const auto &[what, n] : dapsOut)
        name(what, n, "no DAP set has");
    return named;
}

} // namespace vorn::stored
