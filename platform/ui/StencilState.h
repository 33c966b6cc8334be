#pragma once

namespace gs {

// How a UI draw uses the stencil buffer: masks write their bit there, and the graphics inside
// them draw only where all enclosing masks' bits are set.
struct StencilState {
    enum class Op { Keep, Replace };
    enum class Compare { Always, Equal, NotEqual };

    bool enabled = false;
    int reference = 0;
    int readMask = 255;
    int writeMask = 255;
    Op op = Op::Keep;
    Compare compare = Compare::Always;
    bool writeColor = true;

    bool operator==(const StencilState&) const = default;
};

}  // namespace gs
