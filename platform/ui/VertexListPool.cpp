/*
 * Lends out vertex lists from one process-wide pool, reusing the most recently returned list first
 * and creating one when none is free.
 */
#include "platform/ui/VertexListPool.h"

namespace gs {

namespace {

struct Pool {
    // Owns every list for the pool's lifetime; `free` holds plain pointers, which stay valid when
    // this vector grows because each list is allocated separately.
    std::vector<std::unique_ptr<std::vector<UiVertex>>> owned;
    std::vector<std::vector<UiVertex>*> free;
};

Pool& pool() {
    static Pool p;
    return p;
}

}  // namespace

std::vector<UiVertex>* VertexListPool::get() {
    Pool& p = pool();
    if (p.free.empty()) {
        p.owned.push_back(std::make_unique<std::vector<UiVertex>>());
        // Room to hand this one back without growing the free list.
        p.free.reserve(p.owned.size());
        return p.owned.back().get();
    }
    std::vector<UiVertex>* list = p.free.back();
    p.free.pop_back();
    list->clear();
    return list;
}

void VertexListPool::release(std::vector<UiVertex>* list) {
    if (list)
        pool().free.push_back(list);
}

}  // namespace gs
