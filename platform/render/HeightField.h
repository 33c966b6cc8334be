#pragma once

// A mesh that is one unbroken sheet over a rectangle of its local x-z plane, every face
// turned up: ground. Over such a mesh the renderer knows, without reading back a pixel, where
// on the screen the ground hides the sky (a view ray that starts above the sheet and ends
// below its lowest point inside the rectangle must cross it), and leaves the sky out there.
// The check is strict, since a wrong answer leaves old pixels on the screen: every face must
// face up with some area, every inner edge must be shared by exactly two faces through the
// same two corner positions (no cracks, no T-joints), the edges of one face only must lie on
// the rectangle's border, and the faces' areas seen from above must add up to the rectangle's.

#include "platform/core/Math.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace gs {

class Mesh;

class HeightField {
public:
    // The mesh's sheet, or nothing when it is not one.
    static std::shared_ptr<const HeightField> of(const Mesh& mesh);

    // The rectangle, as its x-z corners.
    Vec2 low() const { return lo; }
    Vec2 high() const { return hi; }
    float minHeight() const { return bottom; }
    float maxHeight() const { return top; }
    // The steepest face's rise over its run.
    float maxSlope() const { return slope; }
    // The sheet's height at (x, z) of `mesh` (the one it was made of), or nothing outside
    // the rectangle.
    std::optional<float> heightAt(const Mesh& mesh, float x, float z) const;

private:
    HeightField() = default;
    int cellOf(float v, float from, float to) const;

    Vec2 lo, hi;
    float bottom = 0, top = 0, slope = 0;
    // The faces over each cell of a square grid on the rectangle, for height look-ups: the
    // faces of cell c are faces[cellStart[c] .. cellStart[c + 1]), as first indices.
    int cells = 1;
    std::vector<uint32_t> cellStart, faces;
};

}  // namespace gs
