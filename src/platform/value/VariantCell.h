// Variant, the any-type cell, and CellCopier (include platform/value/Variant.h to use them).
#pragma once
#include "platform/value/VArray.h"
#include <QDateTime>
#include <QString>
#include <cstring>
#include <memory>
#include <new>

// The cell's copy, move and release are a few instructions each and run billions of times: keep them inline.
#if defined(__GNUC__)
#define VB_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define VB_ALWAYS_INLINE inline
#endif

namespace vb {

// Type codes as the runtime's VarType returns them.
enum class VarType : int {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    String = 8,
    Error = 10,
    Boolean = 11,
    Array = 0x2000
};

// One cell: Empty, Null, Boolean, Integer (16-bit), Long (32-bit), Single, Double, Currency (scaled by 10,000),
// Date (days since 1899-12-30 as a double), String, Error (a number), or a nested Array.
// 16 bytes: a tag and a payload; strings and arrays are shared and copied on write, so assignment copies.
class Variant
{
public:
    Variant() noexcept : m_type(VarType::Empty) {} // Empty
    Variant(bool b) noexcept : m_type(VarType::Boolean) { m_u.b = b; }
    Variant(int16_t i) noexcept : m_type(VarType::Integer) { m_u.i16 = i; } // Integer
    Variant(int i) noexcept : m_type(VarType::Long) { m_u.i32 = i; }        // Long
    Variant(float f) noexcept : m_type(VarType::Single) { m_u.f = f; }      // Single
    Variant(double d) noexcept : m_type(VarType::Double) { m_u.d = d; }     // Double
    // Other integer types (sizes, counts, 64-bit values): Long when they fit, Double otherwise.
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, int16_t> && !std::same_as<T, int>) Variant(T v)
    noexcept : m_type(VarType::Long)
    {
        if (std::in_range<int32_t>(v)) {
            m_u.i32 = int32_t(v);
        } else {
            m_type = VarType::Double;
            m_u.d = double(v);
        }
    }
    Variant(const QString &s);
    Variant(const char *s);
    Variant(const VArray &a) noexcept : m_type(VarType::Array) { new (&m_u.a) VArray(a); }
    Variant(VArray &&a) noexcept : m_type(VarType::Array) { new (&m_u.a) VArray(std::move(a)); }
    Variant(const Variant &o) noexcept : m_type(o.m_type) { copyPayload(o); }
    Variant(Variant &&o) noexcept : m_type(o.m_type) { takePayload(o); }
    Variant &operator=(const Variant &o) noexcept
    {
        if (!holdsShared()) {
            // Nothing to let go, so o cannot live inside this cell.
            m_type = o.m_type;
            copyPayload(o);
            return *this;
        }
        // Copied first: o may live inside what this cell is about to let go.
        Variant tmp(o);
        return *this = std::move(tmp);
    }
    Variant &operator=(Variant &&o) noexcept
    {
        if (this == &o)
            return *this;
        if (!holdsShared()) {
            m_type = o.m_type;
            takePayload(o);
            return *this;
        }
        Variant tmp(std::move(o));
        release();
        m_type = tmp.m_type;
        takePayload(tmp);
        return *this;
    }
    VB_ALWAYS_INLINE ~Variant() { release(); }

    static Variant null() noexcept { return Variant(VarType::Null); }
    static Variant currency(int64_t scaledBy10000) noexcept
    {
        Variant v(VarType::Currency);
        v.m_u.cy = scaledBy10000;
        return v;
    }
    static Variant date(double serial) noexcept
    {
        Variant v(VarType::Date);
        v.m_u.d = serial;
        return v;
    }
    static Variant date(const QDateTime &dt);
    static Variant error(int number) noexcept
    {
        Variant v(VarType::Error);
        v.m_u.errnum = number;
        return v;
    }

    // Moves count cells from src onwards into the unbuilt places dst, dst + stride, ...; the src cells are left
    // Empty. No cell points into itself, so moving its bytes moves it; Empty is all zero bits.
    static void relocate(Variant *dst, size_t stride, Variant *src, size_t count) noexcept
    {
        if (stride == 1) {
            std::memcpy(static_cast<void *>(dst), src, count * sizeof(Variant));
        } else {
            for (size_t i = 0; i < count; ++i)
                std::memcpy(static_cast<void *>(dst + i * stride), src + i, sizeof(Variant));
        }
        std::memset(static_cast<void *>(src), 0, count * sizeof(Variant));
    }

    VarType type() const noexcept { return m_type; }
    bool isEmpty() const noexcept { return m_type == VarType::Empty; }
    bool isNull() const noexcept { return m_type == VarType::Null; }
    bool isString() const noexcept { return m_type == VarType::String; }
    bool isArray() const noexcept { return m_type == VarType::Array; }
    bool isError() const noexcept { return m_type == VarType::Error; }
    // A number type (Boolean counts, as in the runtime's arithmetic; Empty does not).
    bool isNumberType() const noexcept
    {
        switch (m_type) {
        case VarType::Boolean:
        case VarType::Integer:
        case VarType::Long:
        case VarType::Single:
        case VarType::Double:
        case VarType::Currency:
        case VarType::Date: return true;
        default: return false;
        }
    }

    // Conversions with the runtime's rules (CBool, CInt, CLng, CSng, CDbl, CStr). Strings are parsed
    // locale-free; failures throw VbError 13 (type mismatch), 6 (overflow) or 94 (Null).
    bool toBool() const;
    int16_t toInt() const;  // CInt: round half to even, range check
    int32_t toLong() const; // CLng
    float toSingle() const  // CSng
    {
        switch (m_type) {
        case VarType::Single: return m_u.f;
        case VarType::Integer: return float(m_u.i16);
        case VarType::Empty: return 0.0f;
        default: return toSingleOther();
        }
    }
    double toDouble() const // CDbl; Empty -> 0
    {
        switch (m_type) {
        case VarType::Empty: return 0.0;
        case VarType::Integer: return m_u.i16;
        case VarType::Long: return m_u.i32;
        case VarType::Single: return m_u.f;
        case VarType::Double:
        case VarType::Date: return m_u.d;
        default: return toDoubleOther();
        }
    }
    QString toString() const; // CStr; Empty -> "", Null -> error 94, Boolean -> "True"/"False"
    // The text of a String cell read in place, without a copy; nullptr for every other kind.
    const QString *textOrNull() const noexcept { return m_type == VarType::String ? &m_u.s->s : nullptr; }
    double toDateSerial() const;
    int64_t toCurrencyScaled() const;
    const VArray &array() const // the nested array; error 13 when not an array
    {
        if (m_type != VarType::Array)
            mismatch();
        return m_u.a;
    }
    VArray &array() // changes to it detach a shared array first (read through const to
    {               // avoid the copy)
        if (m_type != VarType::Array)
            mismatch();
        return m_u.a;
    }

    // Strict equality of kind and value (for tests and containers; not the runtime's "=").
    bool sameAs(const Variant &o) const;
    // Debug text: type and value, e.g. "Single(1.5)".
    QString debugText() const;

private:
    friend class CellCopier;
    friend class VArray;
    // String payload, reference counted; the text itself is shared by QString as well.
    struct StringBox {
        std::atomic<int> ref{1};
        QString s;
    };

    explicit Variant(VarType t) noexcept : m_type(t) {}
    [[noreturn]] static void mismatch();
    double toDoubleOther() const;
    float toSingleOther() const;
    static void freeString(StringBox *s) noexcept;

    bool holdsShared() const noexcept { return m_type == VarType::String || m_type == VarType::Array; }
    // Payload copy for a cell whose m_type is already set to o's.
    VB_ALWAYS_INLINE void copyPayload(const Variant &o) noexcept
    {
        if (m_type == VarType::Array) {
            new (&m_u.a) VArray(o.m_u.a);
        } else {
            m_u.raw = o.m_u.raw;
            if (m_type == VarType::String)
                m_u.s->ref.fetch_add(1, std::memory_order_relaxed);
        }
    }
    // Payload move; o is left Empty.
    VB_ALWAYS_INLINE void takePayload(Variant &o) noexcept
    {
        if (m_type == VarType::Array) {
            new (&m_u.a) VArray(std::move(o.m_u.a));
            o.m_u.a.~VArray();
            o.m_u.raw = 0;
        } else {
            m_u.raw = o.m_u.raw;
        }
        o.m_type = VarType::Empty;
    }
    VB_ALWAYS_INLINE void release() noexcept
    {
        if (m_type == VarType::String) {
            if (m_u.s->ref.fetch_sub(1, std::memory_order_acq_rel) == 1)
                freeString(m_u.s);
        } else if (m_type == VarType::Array) {
            m_u.a.~VArray();
        }
        m_type = VarType::Empty;
        m_u.raw = 0;
    }

    VarType m_type;
    union Payload {
        int64_t raw; // the whole payload, for copies of the plain kinds
        bool b;
        int16_t i16;
        int32_t i32;
        float f;
        double d;
        int64_t cy;
        int32_t errnum;
        StringBox *s;
        VArray a; // a pointer to the array's shared block
        Payload() noexcept : raw(0) {}
        ~Payload() {}
    } m_u;
};
static_assert(sizeof(void *) != 8 || sizeof(Variant) == 16, "Variant must stay 16 bytes");
static_assert(int(VarType::Empty) == 0, "relocate leaves zero bits as Empty");

// Copies cells the way `dst = src` does, for loops that copy the same texts many times (the labels of a large
// array). Each copy of a text costs an atomic update of its reference count, and those updates stall the writes
// around them; the copier takes references for a text in growing batches instead and hands the unused ones back
// when it is flushed or destroyed. Reference counts are never lower than the true number of holders, so
// the copies may be read, copied, changed or released at any time, also before the flush. One copier belongs to
// one thread.
class CellCopier
{
public:
    CellCopier() = default;
    CellCopier(const CellCopier &) = delete;
    CellCopier &operator=(const CellCopier &) = delete;
    ~CellCopier() { flush(); }

    // A copy of src, as Variant(src) gives it.
    Variant copy(const Variant &src)
    {
        if (src.m_type != VarType::String)
            return src;
        Variant copy;
        copy.m_type = VarType::String;
        copy.m_u.s = src.m_u.s;
        take(src.m_u.s);
        return copy;
    }
    // dst = src.
    void assign(Variant &dst, const Variant &src) { dst = copy(src); }
    // Hands back the references taken ahead.
    void flush() noexcept;

private:
    struct Slot {
        Variant::StringBox *box = nullptr;
        int credit = 0; // references taken and not yet given to a copy
        int batch = 2;  // size of the next batch
    };
    static constexpr int kSetBits = 8;
    static constexpr size_t kSlots = 2u << kSetBits;

    void take(Variant::StringBox *box)
    {
        // Runs of copies of one text are the common case.
        if (box == m_slots[m_last].box && m_slots[m_last].credit > 0) {
            --m_slots[m_last].credit;
            return;
        }
        // Two slots per set, the one used last first; a text that finds neither gets the older one.
        const uint64_t hash = uint64_t(reinterpret_cast<uintptr_t>(box)) * 0x9E3779B97F4A7C15ull;
        Slot *set = m_slots + 2 * (hash >> (64 - kSetBits));
        m_last = size_t(set - m_slots);
        if (set[0].box != box) {
            if (set[1].box != box) {
                giveBack(set[1]);
                set[1].box = box;
                box->ref.fetch_add(1, std::memory_order_relaxed);
                std::swap(set[0], set[1]);
                return;
            }
            std::swap(set[0], set[1]);
        }
        Slot &slot = set[0];
        if (slot.credit == 0) {
            box->ref.fetch_add(slot.batch, std::memory_order_relaxed);
            slot.credit = slot.batch;
            if (slot.batch < 4096)
                slot.batch *= 2;
        }
        --slot.credit;
    }
    static void giveBack(Slot &slot) noexcept;

    Slot m_slots[kSlots];
    size_t m_last = 0; // the slot of the text copied last (always the first of its set)
};

} // namespace vb
