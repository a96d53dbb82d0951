// Storage for large arrays about to be made, its memory written once ahead of use on a thread of its own.
#pragma once
#include "platform/value/Variant.h"
#include <memory>
#include <vector>

namespace vb {

// The first write to memory fresh from the system costs a page fault and the clearing of the page; on a filled
// machine or a virtual one that is most of the time a loop spends filling a large array. A reserve pays it
// beforehand, beside other work: it allocates a block for each shape and touches its pages on its own thread.
// While it lives, an array made with a reserved shape's size takes that block, waiting for it when its pages are
// being touched; a block whose turn has not come yet is left to the array (it allocates as always). Blocks no
// array took are freed with the reserve. One reserve at a time; made and destroyed on the thread that makes the
// arrays. Shapes under 1 MiB are not reserved: their first touch costs little.
class ArrayReserve
{
public:
    // layouts[i], when given, is the layout of the typed array shape i will be; shapes past the list are for
    // arrays of ordinary cells.
    explicit ArrayReserve(const std::vector<std::vector<Dim>> &shapes, const std::vector<VArray::Layout> &layouts = {});
    ~ArrayReserve();
    ArrayReserve(const ArrayReserve &) = delete;
    ArrayReserve &operator=(const ArrayReserve &) = delete;

    // How many arrays have taken a block so far.
    int taken() const;
    // Waits until every block not left to an array is ready.
    void waitReady() const;

    struct State;

private:
    std::unique_ptr<State> m_state;
};

namespace detail {
// A reserved block of exactly `bytes` for an array being made, or nullptr when there is none to take.
char *takeReservedBlock(size_t bytes);
} // namespace detail

} // namespace vb
