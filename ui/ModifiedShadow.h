#pragma once

#include "platform/ui/Shadow.h"

#include <string_view>
#include <vector>

namespace gs {

// A shadow effect whose geometry step is open to subclasses: on each rebuild the graphic's
// geometry is handed to `ModifyVertices` as a stream of triangle vertices in a list borrowed
// from the pool, and whatever the list holds afterwards becomes the geometry. The base leaves
// the list as it is.
class ModifiedShadow : public Shadow {
    GS_COMPONENT(ModifiedShadow)
public:
    ModifiedShadow() = default;
    ModifiedShadow(const ModifiedShadow&) = default;

    void modifyMesh(UiMesh& mesh) override;

    virtual void ModifyVertices(std::vector<UiVertex>&) {}

protected:
    // Room for the final count up front, so the copies never move the list midway.
    static void reserveVertices(std::vector<UiVertex>& list, size_t count);
    // Turns the latest `count` vertices from `start` into one outline copy at (x, y) and
    // appends a fresh copy after them, which the next call starts from.
    void addCopy(std::vector<UiVertex>& list, size_t& start, size_t count, float x, float y) const;
    // A setting read from data, brought into its range; the log names what was out of it.
    int clampSetting(std::string_view name, int value, int low, int high) const;
};

}  // namespace gs
