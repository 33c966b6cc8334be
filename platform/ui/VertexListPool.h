#pragma once

#include "platform/ui/UiMesh.h"

#include <memory>
#include <vector>

namespace gs {

// Working vertex lists for mesh effects. A list handed back keeps its storage, so effects
// that run on every rebuild stop allocating once the pool is warm. Main thread only.
class VertexListPool {
public:
    static std::vector<UiVertex>* get();
    static void release(std::vector<UiVertex>* list);

    // Borrows a list for one scope.
    class Lease {
    public:
        Lease() : list(get()) {}
        ~Lease() { release(list); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        std::vector<UiVertex>& operator*() const { return *list; }
        std::vector<UiVertex>* operator->() const { return list; }

    private:
        std::vector<UiVertex>* list;
    };
};

}  // namespace gs
