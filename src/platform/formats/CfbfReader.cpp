// Compound document reading with every index and chain checked against the file, so damaged input only ever gives
// an error.
#include "platform/formats/CfbfReader.h"
#include "platform/formats/DriverSupport.h"
#include <QStringList>
#include <QtEndian>
#include <vector>

namespace vorn::formats {

namespace {

// Pulls one named stream out of a compound document held in memory. A Reader is built for a single
// find, which takes the sizes from the header, gathers the sectors of the allocation table, joins
// them into m_fat and then scans the directory for a match. Large streams are collected by chain;
// small ones by miniChain, from 64-byte pieces packed inside a stream that belongs to the root
// entry. The header values must be set first, because sectorOffset and chain depend on them. A
// check that does not hold leaves through fail.
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;

class Reader
{
public:
    Reader(QByteArrayView f, const QString &path) : m_f(f), m_path(path) {}

    std::optional<QByteArray> find(const QStringList &names)
    {
        if (m_f.size() < 512)
            fail(QStringLiteral("the container header is cut short (truncated)"));
        const uint16_t shift = u16(0x1E);
        if (shift != 9 && shift != 12)
            fail(QStringLiteral("the sector size is not valid"));
        m_sector = 1u << shift;
        const uint16_t miniShift = u16(0x20);
        if (miniShift != 6)
            fail(QStringLiteral("the mini sector size is not valid"));
        // The header takes up one whole sector, so that is subtracted first, and a partial last
        // sector still counts. With 512-byte sectors a file of 1300 bytes gives 788 / 512 = 1,
        // plus 1 for the 276 bytes left over, so 2.
        m_sectorCount = uint32_t(std::max<qint64>(0, (m_f.size() - m_sector) / m_sector)
                                 + (((m_f.size() - m_sector) % m_sector) ? 1 : 0));
        const uint32_t nFat = u32(0x2C);
        const uint32_t firstDir = u32(0x30);
        m_cutoff = u32(0x38);
        const uint32_t firstMiniFat = u32(0x3C);
        const uint32_t firstDifat = u32(0x44);
        const uint32_t nDifat = u32(0x48);
        // Checked before the tables are built, so that the reservation and the loops below are
        // bounded by the real file and not by a number from a damaged header.
        if (nFat > m_sectorCount || nDifat > m_sectorCount)
            fail(QStringLiteral("the allocation table is larger than the file"));

        // The allocation table: its sectors are listed in the header and then in the DIFAT chain.
        std::vector<uint32_t> fatSectors;
        // The header's list ends exactly at byte 512 (0x4C + 4 * 109), inside the size checked
        // above.
        for (int i = 0; i < 109 && fatSectors.size() < nFat; ++i)
            fatSectors.push_back(u32(0x4C + 4 * i));
        uint32_t d = firstDifat;
        for (uint32_t k = 0; k < nDifat && fatSectors.size() < nFat; ++k) {
            const qint64 off = sectorOffset(d);
            // The last slot of a DIFAT sector links to the next one, so 512 bytes hold 127 sector
            // numbers, not 128.
            const uint32_t per = m_sector / 4 - 1;
            for (uint32_t i = 0; i < per && fatSectors.size() < nFat; ++i)
                fatSectors.push_back(u32(off + 4 * i));
            d = u32(off + 4 * per);
        }
        if (fatSectors.size() < nFat)
            fail(QStringLiteral("the allocation table is incomplete"));
        // The sectors are joined in their listed order, which makes m_fat[s] the number of the
        // sector that follows sector s.
        m_fat.reserve(size_t(nFat) * (m_sector / 4));
        for (uint32_t s : fatSectors) {
            const qint64 off = sectorOffset(s);
            for (uint32_t i = 0; i < m_sector / 4; ++i)
                m_fat.push_back(u32(off + 4 * i));
        }

        const QByteArray dir = chain(firstDir, -1);
        const int entries = int(dir.size() / 128);
        if (entries < 1)
            fail(QStringLiteral("it has no directory"));
        auto entry = [&](int i) { return reinterpret_cast<const uchar *>(dir.constData()) + 128 * i; };
        const uchar *root = entry(0);
        if (root[66] != 5)
            fail(QStringLiteral("the root entry is missing"));
        // The order of names outranks that of the directory: a later name is tried only when no
        // entry matches an earlier one.
        for (const QString &want : names) {
            for (int i = 1; i < entries; ++i) {
                const uchar *e = entry(i);
                if (e[66] != 2)
                    continue;
                const int nameBytes = qFromLittleEndian<uint16_t>(e + 64);
                if (nameBytes < 2 || nameBytes > 64)
                    continue;
                QString name;
                // The stored length is in bytes and includes the two of the terminator, which the
                // loop leaves out: a length of 10 reads c = 0, 2, 4 and 6, four characters.
                for (int c = 0; c + 1 < nameBytes - 1; c += 2)
                    name += QChar(qFromLittleEndian<uint16_t>(e + c));
                if (name.compare(want, Qt::CaseInsensitive) != 0)
                    continue;
                const uint32_t start = qFromLittleEndian<uint32_t>(e + 0x74);
                const uint64_t size = qFromLittleEndian<uint32_t>(e + 0x78);
                if (size > uint64_t(m_f.size()))
                    fail(QStringLiteral("a stream is larger than the file"));
                // The cutoff decides which table the start number belongs to. With a cutoff of
                // 4096, a stream of 4095 bytes starts at a mini sector and one of 4096 bytes at a
                // full sector; mixing them up would read unrelated data.
                if (size < m_cutoff) {
                    const QByteArray ministream = chain(qFromLittleEndian<uint32_t>(root + 0x74),
                                                        qFromLittleEndian<uint32_t>(root + 0x78));
                    const QByteArray miniFat = chain(firstMiniFat, -1);
                    return miniChain(start, qint64(size), ministream, miniFat);
                }
                return chain(start, qint64(size));
            }
        }
        return std::nullopt;
    }

private:
    [[noreturn]] void fail(const QString &why) const
    {
        detail::raiseDamaged(m_path, QStringLiteral("Excel workbook"), why);
    }
    uint16_t u16(qint64 off) const
    {
        if (off < 0 || off + 2 > m_f.size())
            fail(QStringLiteral("it is cut short (truncated)"));
        return qFromLittleEndian<uint16_t>(m_f.data() + off);
    }
    uint32_t u32(qint64 off) const
    {
        if (off < 0 || off + 4 > m_f.size())
            fail(QStringLiteral("it is cut short (truncated)"));
        return qFromLittleEndian<uint32_t>(m_f.data() + off);
    }
    qint64 sectorOffset(uint32_t s) const
    {
        // This check also keeps s + 1 from wrapping around in 32 bits. Sector 0 lies right after
        // the header, at offset 512 or 4096.
        if (s >= m_sectorCount)
            fail(QStringLiteral("a sector number points beyond the end of the file (truncated)"));
        return qint64(s + 1) * m_sector;
    }
    // A sector chain; size -1 = as long as the chain is. Loops and overlong chains are errors.
    QByteArray chain(uint32_t start, qint64 size) const
    {
        QByteArray out;
        uint32_t s = start;
        size_t steps = 0;
        while (s != kEndOfChain && (size < 0 || out.size() < size)) {
            // A chain without repeats cannot have more steps than the file has sectors, so a
            // higher count means a loop.
            if (++steps > m_sectorCount || s >= m_fat.size())
                fail(QStringLiteral("a sector chain is broken"));
            const qint64 off = sectorOffset(s);
            // The last sector of the file may be partial: in the file of 1300 bytes, sector 1
            // starts at 1024 and gives 276 bytes.
            const qint64 take = std::min<qint64>(m_sector, m_f.size() - off);
            out.append(m_f.data() + off, take);
            s = m_fat[s];
        }
        if (size >= 0) {
            if (out.size() < size)
                fail(QStringLiteral("a stream is cut short (truncated)"));
            // Whole sectors were appended, so the tail is cut: a stream of 1300 bytes takes three
            // sectors of 512, 1536 bytes, and drops 236.
            out.truncate(size);
        }
        return out;
    }
    QByteArray miniChain(uint32_t start, qint64 size, const QByteArray &mini, const QByteArray &miniFat) const
    {
        QByteArray out;
        uint32_t s = start;
        const uint32_t count = uint32_t(miniFat.size() / 4);
        size_t steps = 0;
        while (out.size() < size) {
            // The size alone ends this loop, so an end mark met before enough bytes are gathered
            // is an error. A stream of size 0 never gets here, whatever its start number.
            if (s == kEndOfChain || s >= count || ++steps > count)
                fail(QStringLiteral("a small stream's chain is broken"));
            const qint64 off = qint64(s) * 64;
            // Unlike in chain, a partial last piece is refused: mini sector 3 starts at 192 and
            // needs a container of at least 256 bytes.
            if (off + 64 > mini.size())
                fail(QStringLiteral("a small stream lies beyond its container (truncated)"));
            out.append(mini.constData() + off, 64);
            s = qFromLittleEndian<uint32_t>(miniFat.constData() + 4 * s);
        }
        out.truncate(size);
        return out;
    }

    // A view only: the caller's bytes must outlive the Reader. The streams returned are copies of
    // their own.
    QByteArrayView m_f;
    QString m_path;
    uint32_t m_sector = 512;
    uint32_t m_sectorCount = 0;
    uint32_t m_cutoff = 4096;
    std::vector<uint32_t> m_fat;
};

} // namespace

// Compares just the eight signature bytes, so true does not promise a readable container. find
// does not repeat this test.
bool isCompoundDocument(QByteArrayView bytes)
{
    return bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
}

std::optional<QByteArray> compoundStream(QByteArrayView file, const QStringList &names, const QString &path)
{
    return Reader(file, path).find(names);
}

} // namespace vorn::formats
