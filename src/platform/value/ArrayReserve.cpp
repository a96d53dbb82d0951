// ArrayReserve: blocks for large arrays, and room for many small ones, made ready on a thread of their own.
#include "platform/value/ArrayReserve.h"
#include <malloc.h>
#include "platform/value/Background.h"
#include <atomic>
#include <sys/mman.h>
#include <system_error>
#include <unistd.h>

namespace vb {

namespace {

// A part of the room for small arrays. It is freed when the reserve has let it go and no piece cut from it is in
// use any more, whichever comes last.
struct Room {
    std::atomic<size_t> holds{1}; // the reserve's own, and one for each piece in use
    char *memory = nullptr;
    size_t bytes = 0;
};

void release(Room *r) noexcept
{
    if (r->holds.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        ::operator delete(static_cast<void *>(r->memory));
        delete r;
    }
}

// Each piece starts with the room it was cut from; the array's block follows.
constexpr size_t kPieceHeader = 16;
static_assert(sizeof(Room *) <= kPieceHeader);

constexpr size_t roundUp16(size_t n)
{
    return (n + 15) & ~size_t(15);
}

} // namespace

// The reserve's blocks, in the order the arrays are expected. The worker takes them in turn; a block asked for
// before its turn is dropped from the list (the array allocates it) rather than waited for. Then it makes the room
// for small arrays, a part at a time; the reserve's thread cuts pieces from the parts made so far.
struct ArrayReserve::State {
    enum class Stage { Waiting, Touching, Ready, Taken, Skipped };
    struct Block {
        size_t bytes = 0;
        char *memory = nullptr;
        Stage stage = Stage::Waiting;
    };
    std::vector<Block> blocks;
    bool stop = false;
    int taken = 0;
    BackgroundJobs worker;
    bool working = false; // the worker was started

    size_t roomBytes = 0;      // the room for small arrays to be made
    std::vector<Room *> rooms; // the parts made, in order
    bool roomReady = false;    // every part made (or no more could be)
    // The reserve's thread only: whether pieces are cut yet, the part being cut and how much of it is used.
    bool cutting = false;
    size_t nextRoom = 0;
    Room *current = nullptr;
    size_t used = 0;
    std::atomic<size_t> pieces{0};
};

namespace {

constexpr size_t kReservedAtLeast = size_t(1) << 20;
constexpr size_t kRoomPart = size_t(8) << 20;

// The live reserve: the monitor guards it and its blocks, and tells of a block made ready. smallestReserved lets
// every other allocation pass without the lock.
Monitor g_reserveMonitor;
ArrayReserve::State *g_reserve = nullptr;
std::atomic<size_t> g_smallestReserved{size_t(-1)};
// The reserve whose room this thread's small arrays are cut from.
thread_local ArrayReserve::State *t_cutFrom = nullptr;

void touchPages(char *block, size_t bytes, const bool &stop)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096);
    volatile char *p = block;
    for (size_t off = 0; off < bytes; off += page) {
        p[off] = 0;
        if ((off & ((size_t(1) << 24) - 1)) == 0) {
            const Monitor::Hold hold(g_reserveMonitor);
            if (stop)
                return;
        }
    }
}

// Asks for the block's memory in huge pages where the system gives them on request: one fault then clears 2 MiB
// instead of 4 KiB, and the loops over the arrays miss the address cache less. Only the whole huge pages inside
// the block are asked for; the system may still give small ones.
void askHugePages(char *block, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t huge = uintptr_t(1) << 21;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(block) + huge - 1) & ~(huge - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(huge - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

// Memory of `bytes`, its pages touched; nullptr when there is none or the reserve is ending.
char *readyMemory(size_t bytes, const bool &stop)
{
    char *memory = static_cast<char *>(::operator new(bytes, std::nothrow));
    if (memory) {
        askHugePages(memory, bytes);
        touchPages(memory, bytes, stop);
    }
    return memory;
}

void prepareRoom(ArrayReserve::State *s)
{
    for (size_t left = s->roomBytes; left > 0;) {
        {
            const Monitor::Hold hold(g_reserveMonitor);
            if (s->stop)
                break;
        }
        const size_t bytes = std::min(left, kRoomPart);
        char *memory = readyMemory(bytes, s->stop);
        if (!memory)
            break;
        auto *room = new Room;
        room->memory = memory;
        room->bytes = bytes;
        const Monitor::Hold hold(g_reserveMonitor);
        s->rooms.push_back(room);
        left -= bytes;
    }
    const Monitor::Hold hold(g_reserveMonitor);
    s->roomReady = true;
    g_reserveMonitor.changed();
}

void prepareBlocks(ArrayReserve::State *s)
{
    using Stage = ArrayReserve::State::Stage;
    for (size_t i = 0; i < s->blocks.size(); ++i) {
        size_t bytes = 0;
        {
            const Monitor::Hold hold(g_reserveMonitor);
            if (s->stop)
                return;
            if (s->blocks[i].stage != Stage::Waiting)
                continue;
            s->blocks[i].stage = Stage::Touching;
            bytes = s->blocks[i].bytes;
        }
        char *memory = readyMemory(bytes, s->stop);
        const Monitor::Hold hold(g_reserveMonitor);
        s->blocks[i].memory = memory;
        s->blocks[i].stage = memory ? Stage::Ready : Stage::Skipped;
        g_reserveMonitor.changed();
    }
    prepareRoom(s);
}

// A piece of the room for a small array of the reserve's thread, once the work has begun to make its arrays.
char *takePiece(size_t bytes)
{
    ArrayReserve::State *s = t_cutFrom;
    if (!s || !s->cutting)
        return nullptr;
    const size_t need = kPieceHeader + roundUp16(bytes);
    if (!s->current || s->used + need > s->current->bytes) {
        const Monitor::Hold hold(g_reserveMonitor);
        if (s->nextRoom >= s->rooms.size())
            return nullptr; // not made yet, or used up: the array allocates as always
        s->current = s->rooms[s->nextRoom++];
        s->used = 0;
        if (need > s->current->bytes)
            return nullptr;
    }
    s->current->holds.fetch_add(1, std::memory_order_relaxed);
    char *piece = s->current->memory + s->used;
    *reinterpret_cast<Room **>(piece) = s->current;
    s->used += need;
    s->pieces.fetch_add(1, std::memory_order_relaxed);
    return piece + kPieceHeader;
}

} // namespace

namespace detail {

char *takeReservedBlock(size_t bytes, bool &piece)
{
    using Stage = ArrayReserve::State::Stage;
    piece = false;
    if (bytes < kReservedAtLeast) {
        char *p = takePiece(bytes);
        piece = p != nullptr;
        return p;
    }
    if (bytes < g_smallestReserved.load(std::memory_order_relaxed))
        return nullptr;
    Monitor::Hold hold(g_reserveMonitor);
    ArrayReserve::State *s = g_reserve;
    if (!s)
        return nullptr;
    for (ArrayReserve::State::Block &b : s->blocks) {
        if (b.bytes != bytes)
            continue;
        // The work has begun to make its arrays: the small ones it makes from now on are cut from the room.
        if (s == t_cutFrom && s->roomBytes > 0)
            s->cutting = true;
        if (b.stage == Stage::Waiting) {
            b.stage = Stage::Skipped;
            return nullptr;
        }
        if (b.stage == Stage::Touching)
            hold.wait([&] { return b.stage != Stage::Touching; });
        if (b.stage != Stage::Ready)
            continue;
        b.stage = Stage::Taken;
        ++s->taken;
        return std::exchange(b.memory, nullptr);
    }
    return nullptr;
}

void releasePiece(void *block) noexcept
{
    char *piece = static_cast<char *>(block) - kPieceHeader;
    release(*reinterpret_cast<Room **>(piece));
}

} // namespace detail

ArrayReserve::ArrayReserve(const std::vector<std::vector<Dim>> &shapes, const std::vector<VArray::Layout> &layouts,
                           const std::vector<Small> &small)
    : m_state(std::make_unique<State>())
{
    auto bytesOf = [](const std::vector<Dim> &dims, const std::optional<VArray::Layout> &layout) -> size_t {
        size_t cells = 0;
        try {
            cells = VArray::cellCount(dims.data(), dims.size());
        } catch (const VbError &) {
            return 0; // no array has that shape
        }
        if (cells > (size_t(-1) - 4096) / sizeof(Variant))
            return 0;
        return layout ? VArray::typedBlockBytes(dims.data(), dims.size(), cells, *layout)
                      : VArray::blockBytes(dims.data(), dims.size(), cells);
    };
    size_t smallest = size_t(-1);
    for (size_t shape = 0; shape < shapes.size(); ++shape) {
        const size_t bytes = bytesOf(shapes[shape],
                                     shape < layouts.size() ? std::optional(layouts[shape]) : std::nullopt);
        if (bytes < kReservedAtLeast)
            continue;
        m_state->blocks.push_back({bytes, nullptr, State::Stage::Waiting});
        smallest = std::min(smallest, bytes);
    }
    for (const Small &kind : small) {
        const size_t bytes = bytesOf(kind.dims, kind.layout);
        if (bytes == 0 || bytes >= kReservedAtLeast || kind.count > size_t(-1) / 2 / (bytes + kPieceHeader * 2))
            continue;
        m_state->roomBytes += kind.count * (kPieceHeader + roundUp16(bytes));
    }
    if (m_state->blocks.empty()) {
        // The room is cut only once the work makes its large arrays.
        m_state->roomBytes = 0;
        return;
    }
    {
        const Monitor::Hold hold(g_reserveMonitor);
        g_reserve = m_state.get();
        g_smallestReserved.store(smallest, std::memory_order_relaxed);
    }
    t_cutFrom = m_state.get();
    try {
        State *s = m_state.get();
        m_state->worker.start([s](const std::atomic<bool> &) { prepareBlocks(s); });
        m_state->working = true;
    } catch (const std::system_error &) {
        // No thread: the arrays allocate as always.
        const Monitor::Hold hold(g_reserveMonitor);
        g_reserve = nullptr;
        g_smallestReserved.store(size_t(-1), std::memory_order_relaxed);
        t_cutFrom = nullptr;
    }
}

ArrayReserve::~ArrayReserve()
{
    {
        const Monitor::Hold hold(g_reserveMonitor);
        m_state->stop = true;
        if (g_reserve == m_state.get()) {
            g_reserve = nullptr;
            g_smallestReserved.store(size_t(-1), std::memory_order_relaxed);
        }
    }
    if (t_cutFrom == m_state.get())
        t_cutFrom = nullptr;
    m_state->worker.stopAll();
    for (State::Block &b : m_state->blocks)
        ::operator delete(static_cast<void *>(b.memory)); // nullptr for blocks taken or not made
    for (Room *r : m_state->rooms)
        release(r);
}

int ArrayReserve::taken() const
{
    const Monitor::Hold hold(g_reserveMonitor);
    return m_state->taken;
}

size_t ArrayReserve::piecesTaken() const
{
    return m_state->pieces.load(std::memory_order_relaxed);
}

void ArrayReserve::waitReady() const
{
    Monitor::Hold hold(g_reserveMonitor);
    for (State::Block &b : m_state->blocks)
        hold.wait([&] { return b.stage != State::Stage::Waiting && b.stage != State::Stage::Touching; });
    if (m_state->roomBytes > 0 && m_state->working)
        hold.wait([&] { return m_state->roomReady; });
}

void giveBackFreeMemory() noexcept
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace vb
