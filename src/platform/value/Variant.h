// Variant and VArray: the any-type cell and the N-dimensional array of cells that all data moves in.
#pragma once
#include "VbError.h"
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <concepts>
#include <memory>
#include <utility>
#include <vector>

namespace vb {

// Type codes as the runtime's VarType returns them.
enum class VarType : int {
    Empty = 0, Null = 1, Integer = 2, Long = 3, Single = 4, Double = 5, Currency = 6, Date = 7,
    String = 8, Error = 10, Boolean = 11, Array = 0x2000
};

class VArray;

// One cell: Empty, Null, Boolean, Integer (16-bit), Long (32-bit), Single, Double, Currency (scaled by 10,000),
// Date (days since 1899-12-30 as a double), String, Error (a number), or a nested Array.
// 16 bytes: a tag and a payload; strings and arrays are shared and copied on write, so assignment copies.
class Variant
{
public:
    Variant() noexcept;                         // Empty
    Variant(bool b) noexcept;
    Variant(int16_t i) noexcept;                // Integer
    Variant(int i) noexcept;                    // Long
    Variant(float f) noexcept;                  // Single
    Variant(double d) noexcept;                 // Double
    // Other integer types (sizes, counts, 64-bit values): Long when they fit, Double otherwise.
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, int16_t> && !std::same_as<T, int>)
    Variant(T v) noexcept : m_type(VarType::Long)
    {
        m_u.cy = 0;
        if (std::in_range<int32_t>(v)) {
            m_u.i32 = int32_t(v);
        } else {
            m_type = VarType::Double;
            m_u.d = double(v);
        }
    }
    Variant(const QString &s);
    Variant(const char *s);
    Variant(const VArray &a);
    Variant(const Variant &o);
    Variant(Variant &&o) noexcept;
    Variant &operator=(const Variant &o);
    Variant &operator=(Variant &&o) noexcept;
    ~Variant();

    static Variant null();
    static Variant currency(int64_t scaledBy10000);
    static Variant date(double serial);
    static Variant date(const QDateTime &dt);
    static Variant error(int number);
    static Variant fromLong(int32_t v) { return Variant(int(v)); }

    VarType type() const noexcept { return m_type; }
    bool isEmpty() const noexcept { return m_type == VarType::Empty; }
    bool isNull() const noexcept { return m_type == VarType::Null; }
    bool isString() const noexcept { return m_type == VarType::String; }
    bool isArray() const noexcept { return m_type == VarType::Array; }
    bool isError() const noexcept { return m_type == VarType::Error; }
    // A number type (Boolean counts, as in the runtime's arithmetic; Empty does not).
    bool isNumberType() const noexcept;

    // Conversions with the runtime's rules (CBool, CInt, CLng, CSng, CDbl, CStr). Strings are parsed
    // locale-free; failures throw VbError 13 (type mismatch), 6 (overflow) or 94 (Null).
    bool toBool() const;
    int16_t toInt() const;      // CInt: round half to even, range check
    int32_t toLong() const;     // CLng
    float toSingle() const;     // CSng
    double toDouble() const;    // CDbl; Empty -> 0
    QString toString() const;   // CStr; Empty -> "", Null -> error 94, Boolean -> "True"/"False"
    double toDateSerial() const;
    int64_t toCurrencyScaled() const;
    const VArray &array() const;    // the nested array; error 13 when not an array
    VArray &array();                // detaches a shared array before it is changed (read through const to
                                    // avoid the copy)

    // Strict equality of kind and value (for tests and containers; not the runtime's "=").
    bool sameAs(const Variant &o) const;
    // Debug text: type and value, e.g. "Single(1.5)".
    QString debugText() const;

private:
    struct Shared;
    void release() noexcept;
    VarType m_type;
    union {
        bool b;
        int16_t i16;
        int32_t i32;
        float f;
        double d;
        int64_t cy;
        Shared *p;    // String and Array payloads, reference counted
        int32_t errnum;
    } m_u;
};
static_assert(sizeof(void *) != 8 || sizeof(Variant) == 16, "Variant must stay 16 bytes");

// Bounds of one dimension (inclusive), as Dim a(lower To upper).
struct Dim {
    int lower = 0;
    int upper = -1;
    int count() const { return upper - lower + 1; }
};

// N-dimensional array of cells, any rank, any lower bounds. As in the old runtime the first index varies
// fastest in storage, which is what makes ReDim Preserve of the last dimension cheap.
// Shared with copy-on-write: after `b = a` the first change to either copies. The non-const accessors count as
// changes, so loops that only read a shared array should read through a const reference. A reference into a
// cell stays valid until the array is next copied, re-dimensioned or erased.
class VArray
{
public:
    VArray();                                    // no dimensions (an unallocated dynamic array)
    explicit VArray(std::vector<Dim> dims);      // every cell Empty
    VArray(std::initializer_list<Dim> dims);
    // Common shorthand: a(0 To rows-1, 0 To cols-1).
    static VArray make2D(int rows, int cols);
    static VArray make1D(int count, int lower = 0);

    int rank() const;                            // 0 when unallocated
    bool isAllocated() const { return rank() > 0; }
    int lbound(int dimension = 1) const;         // 1-based dimension numbers as LBound/UBound; error 9
    int ubound(int dimension = 1) const;
    const std::vector<Dim> &dims() const;
    size_t size() const;                         // number of cells

    // ReDim (contents lost) and ReDim Preserve (only the last dimension may change; error 9 otherwise).
    void redim(std::vector<Dim> dims);
    void redimPreserve(std::vector<Dim> dims);
    void erase();                                // Erase: back to unallocated

    // Element access with bounds check (error 9). Index count must equal rank (error 9).
    const Variant &at(std::initializer_list<int> idx) const;
    Variant &at(std::initializer_list<int> idx);  // detaches
    const Variant &at(const std::vector<int> &idx) const;
    Variant &at(const std::vector<int> &idx);
    const Variant &operator()(int i) const { return at({i}); }
    Variant &operator()(int i) { return at({i}); }
    const Variant &operator()(int i, int j) const { return at({i, j}); }
    Variant &operator()(int i, int j) { return at({i, j}); }

    // Flat access in storage order (first index fastest), for fast loops.
    const Variant *data() const;
    Variant *data();                              // detaches
    size_t flatIndex(const std::vector<int> &idx) const;

    bool sameAs(const VArray &o) const;           // same dims and every cell sameAs

private:
    struct Impl;
    std::shared_ptr<Impl> m_d;
    void detach();
    size_t flatIndex(const int *idx, size_t count) const;
};

} // namespace vb
