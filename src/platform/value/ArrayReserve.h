// Storage for large arrays about to be made, its memory written once ahead of use on a thread of its own.
#pragma once
#include "platform/value/Variant.h"
#include <memory>
#include <optional>
#include <vector>

namespace vb {

// The first write to memory fresh from the system costs a page fault and the clearing of the page; on a filled
// machine or a virtual one that is most of the time a loop spends filling a large array. A reserve pays it
// beforehand, beside other work: it allocates a block for each shape and touches its pages on its own thread.
// While it lives, an array made with a reserved shape's size takes that block, waiting for it when its pages are
// being touched; a block whose turn has not come yet is left to the array (it allocates as always). Blocks no
// array took are freed with the reserve. One reserve at a time; made and destroyed on the thread that makes the
// arrays. Shapes under 1 MiB are not reserved: their first touch costs little.
//
// Many small arrays cost as much as a large one: a reserve can also make room for them (`small`), touched after
// the blocks. From the moment the first block is taken, the small arrays the reserve's thread makes are cut from
// that room while it lasts (an array of a kind not listed may take a piece too); each piece is freed with its
// array, and the room goes back to the system once none of its pieces is in use and the reserve has ended.
class ArrayReserve
{
public:
    // Small arrays the work will make: count arrays of these bounds, typed with layout when it is given.
    struct Small {
        std::vector<Dim> dims;
        std::optional<VArray::Layout> layout;
        size_t count = 0;
    };
    // layouts[i], when given, is the layout of the typed array shape i will be; shapes past the list are for
    // arrays of ordinary cells.
    explicit ArrayReserve(const std::vector<std::vector<Dim>> &shapes, const std::vector<VArray::Layout> &layouts = {},
                          const std::vector<Small> &small = {});
    ~ArrayReserve();
    ArrayReserve(const ArrayReserve &) = delete;
    ArrayReserve &operator=(const ArrayReserve &) = delete;

    // How many arrays have taken a block so far.
    int taken() const;
    // How many small arrays have taken a piece of the room so far.
    size_t piecesTaken() const;
    // Waits until every block not left to an array, and the room for small arrays, is ready.
    void waitReady() const;

    struct State;

private:
    std::unique_ptr<State> m_state;
};

// After work that freed much (a run's inputs and scratch, results put away), the allocator keeps the freed small
// blocks for later use: a session of several runs held a tenth of a GiB more each time than its arrays. This gives
// that free memory back to the system; what is in use stays.
void giveBackFreeMemory() noexcept;

namespace detail {
// A reserved block of exactly `bytes` for an array being made, or nullptr when there is none to take. piece tells
// whether the block is a piece of the room for small arrays, to be given back by releasePiece.
char *takeReservedBlock(size_t bytes, bool &piece);
void releasePiece(void *block) noexcept;
} // namespace detail

} // namespace vb
