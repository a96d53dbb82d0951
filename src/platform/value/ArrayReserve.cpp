// ArrayReserve: blocks for large arrays made ready on a thread of their own.
#include "platform/value/ArrayReserve.h"
#include <condition_variable>
#include <mutex>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace vb {

// The reserve's blocks, in the order the arrays are expected. The worker takes them in turn; a block asked for
// before its turn is dropped from the list (the array allocates it) rather than waited for.
struct ArrayReserve::State {
    enum class Stage { Waiting, Touching, Ready, Taken, Skipped };
    struct Block {
        size_t bytes = 0;
        char *memory = nullptr;
        Stage stage = Stage::Waiting;
    };
    std::vector<Block> blocks;
    std::condition_variable changed;
    bool stop = false;
    int taken = 0;
    std::thread worker;
};

namespace {

constexpr size_t kReservedAtLeast = size_t(1) << 20;

// The live reserve: the mutex guards it and its blocks. smallestReserved lets every other allocation pass
// without the lock.
std::mutex g_reserveMutex;
ArrayReserve::State *g_reserve = nullptr;
std::atomic<size_t> g_smallestReserved{size_t(-1)};

void touchPages(char *block, size_t bytes, const bool &stop)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096);
    volatile char *p = block;
    for (size_t off = 0; off < bytes; off += page) {
        p[off] = 0;
        if ((off & ((size_t(1) << 24) - 1)) == 0) {
            std::lock_guard lock(g_reserveMutex);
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

void prepareBlocks(ArrayReserve::State *s)
{
    using Stage = ArrayReserve::State::Stage;
    for (size_t i = 0; i < s->blocks.size(); ++i) {
        size_t bytes = 0;
        {
            std::lock_guard lock(g_reserveMutex);
            if (s->stop)
                return;
            if (s->blocks[i].stage != Stage::Waiting)
                continue;
            s->blocks[i].stage = Stage::Touching;
            bytes = s->blocks[i].bytes;
        }
        char *memory = static_cast<char *>(::operator new(bytes, std::nothrow));
        if (memory) {
            askHugePages(memory, bytes);
            touchPages(memory, bytes, s->stop);
        }
        std::lock_guard lock(g_reserveMutex);
        s->blocks[i].memory = memory;
        s->blocks[i].stage = memory ? Stage::Ready : Stage::Skipped;
        s->changed.notify_all();
    }
}

} // namespace

namespace detail {

char *takeReservedBlock(size_t bytes)
{
    using Stage = ArrayReserve::State::Stage;
    if (bytes < g_smallestReserved.load(std::memory_order_relaxed))
        return nullptr;
    std::unique_lock lock(g_reserveMutex);
    ArrayReserve::State *s = g_reserve;
    if (!s)
        return nullptr;
    for (ArrayReserve::State::Block &b : s->blocks) {
        if (b.bytes != bytes)
            continue;
        if (b.stage == Stage::Waiting) {
            b.stage = Stage::Skipped;
            return nullptr;
        }
        if (b.stage == Stage::Touching)
            s->changed.wait(lock, [&] { return b.stage != Stage::Touching; });
        if (b.stage != Stage::Ready)
            continue;
        b.stage = Stage::Taken;
        ++s->taken;
        return std::exchange(b.memory, nullptr);
    }
    return nullptr;
}

} // namespace detail

ArrayReserve::ArrayReserve(const std::vector<std::vector<Dim>> &shapes, const std::vector<VArray::Layout> &layouts)
    : m_state(std::make_unique<State>())
{
    size_t smallest = size_t(-1);
    for (size_t shape = 0; shape < shapes.size(); ++shape) {
        const std::vector<Dim> &dims = shapes[shape];
        size_t cells = 0;
        try {
            cells = VArray::cellCount(dims.data(), dims.size());
        } catch (const VbError &) {
            continue; // no array has that shape
        }
        if (cells > (size_t(-1) - 4096) / sizeof(Variant))
            continue;
        const size_t bytes = shape < layouts.size()
                                 ? VArray::typedBlockBytes(dims.data(), dims.size(), cells, layouts[shape])
                                 : VArray::blockBytes(dims.data(), dims.size(), cells);
        if (bytes < kReservedAtLeast)
            continue;
        m_state->blocks.push_back({bytes, nullptr, State::Stage::Waiting});
        smallest = std::min(smallest, bytes);
    }
    if (m_state->blocks.empty())
        return;
    {
        std::lock_guard lock(g_reserveMutex);
        g_reserve = m_state.get();
        g_smallestReserved.store(smallest, std::memory_order_relaxed);
    }
    try {
        m_state->worker = std::thread(prepareBlocks, m_state.get());
    } catch (const std::system_error &) {
        // No thread: the arrays allocate as always.
        std::lock_guard lock(g_reserveMutex);
        g_reserve = nullptr;
        g_smallestReserved.store(size_t(-1), std::memory_order_relaxed);
    }
}

ArrayReserve::~ArrayReserve()
{
    {
        std::lock_guard lock(g_reserveMutex);
        m_state->stop = true;
        if (g_reserve == m_state.get()) {
            g_reserve = nullptr;
            g_smallestReserved.store(size_t(-1), std::memory_order_relaxed);
        }
    }
    if (m_state->worker.joinable())
        m_state->worker.join();
    for (State::Block &b : m_state->blocks)
        ::operator delete(static_cast<void *>(b.memory)); // nullptr for blocks taken or not made
}

int ArrayReserve::taken() const
{
    std::lock_guard lock(g_reserveMutex);
    return m_state->taken;
}

void ArrayReserve::waitReady() const
{
    std::unique_lock lock(g_reserveMutex);
    for (State::Block &b : m_state->blocks)
        m_state->changed.wait(lock,
                              [&] { return b.stage != State::Stage::Waiting && b.stage != State::Stage::Touching; });
}

} // namespace vb
