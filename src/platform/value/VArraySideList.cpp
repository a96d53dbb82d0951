// The side lists of typed arrays: many small tables of one kind read one list of the texts they hold.
#include "platform/value/Variant.h"

namespace vb {

VArray::SideList VArray::sideList() const
{
    SideList list;
    list.m_side = new SharedSide;
    if (isTyped())
        list.m_side->cells = sideOf(m_d);
    return list;
}

bool VArray::readSideListFrom(const SideList &list)
{
    if (!list.m_side || !isTyped())
        return false;
    if (m_d->sharedSide == list.m_side)
        return true;
    if (m_d->ref.load(std::memory_order_acquire) != 1)
        return false;
    const std::vector<Variant> &own = sideOf(m_d), &shared = list.m_side->cells;
    if (own.size() != shared.size())
        return false;
    for (size_t i = 0; i < own.size(); ++i)
        if (own[i].type() != shared[i].type() || !own[i].sameAs(shared[i]))
            return false;
    ownSideList();
    m_d->sharedSide = list.m_side->hold();
    std::vector<Variant>().swap(m_d->others);
    return true;
}

void VArray::shareSideList(SideList &last)
{
    if (readSideListFrom(last) || !isTyped() || m_d->ref.load(std::memory_order_acquire) != 1)
        return;
    if (m_d->sharedSide) {
        // Already read with other arrays: that list is the one the next tables try.
        last = SideList();
        last.m_side = m_d->sharedSide->hold();
        return;
    }
    auto *mine = new SharedSide; // one reference for this array
    mine->cells = std::move(m_d->others);
    mine->cells.shrink_to_fit();
    std::vector<Variant>().swap(m_d->others);
    m_d->sharedSide = mine;
    last = SideList();
    last.m_side = mine->hold();
}

void VArray::ownSideList(Impl *d)
{
    SharedSide *s = d->sharedSide;
    if (!s)
        return;
    d->others = s->cells;
    d->sharedSide = nullptr;
    SharedSide::release(s);
}

} // namespace vb
