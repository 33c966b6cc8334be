#pragma once

// One frame as the GL executor draws it, built on the CPU by FrameBuilder: the view, the
// geometry streamed up this frame, and the draws in order. Textures and meshes are named by
// their source data, so the frame holds no GL object and can be built and checked without a
// graphics context.

#include "platform/core/Math.h"
#include "platform/render/Rect.h"
#include "platform/ui/StencilState.h"
#include "platform/ui/UiMesh.h"

#include <bitset>
#include <cstdint>
#include <optional>
#include <vector>

namespace gs {

class Mesh;
class Texture;

struct StreamVertex {
    float position[3];
    Color32 color;
    float uv[2];
};

// A texture a draw samples: an asset, or one the backend makes for itself.
struct TextureRef {
    enum class Builtin { Asset, White, SoftDisc, Glyphs };
    Builtin builtin = Builtin::White;
    const Texture* asset = nullptr;

    // The asset, or plain white where there is none.
    static TextureRef of(const Texture* t) {
        return t ? TextureRef{Builtin::Asset, t} : TextureRef{};
    }
    bool operator==(const TextureRef&) const = default;
};

enum class StreamSpace { World, Screen };

// Everything a run of streamed triangles must share to go down in one draw call.
struct StreamState {
    StreamSpace space = StreamSpace::World;
    TextureRef texture;
    bool blend = true;
    bool depthTest = true;
    bool fog = true;
    // Sampled through the texture's mipmaps. The UI turns them off where it draws a texture at
    // its own size or larger, where they add nothing but the cost of choosing a level per
    // pixel.
    bool mipmapped = true;
    StencilState stencil;
    bool operator==(const StreamState&) const = default;
};

// Where one copy of a mesh stands: its model matrix and the inverse transpose of its upper
// 3×3 for normals, both column-major.
struct MeshInstance {
    float model[16];
    float normalMatrix[9];
};

struct DrawCommand {
    enum class Kind { Mesh, Sky, Stream };
    Kind kind = Kind::Stream;
    // Streams: the run of indices into the frame's stream.
    StreamState state;
    uint32_t first = 0, count = 0;
    // Meshes: the run of the frame's instances drawn with the one mesh and material.
    const Mesh* mesh = nullptr;
    uint32_t firstInstance = 0, instanceCount = 0;
    Color color;
    TextureRef meshTexture;
    bool flat = true;
    bool transparent = false;
};

// The sky's grid over the screen, cells row by row from the lower left.
inline constexpr int kSkyColumns = 24;
inline constexpr int kSkyRows = 16;
inline constexpr int kSkyCells = kSkyColumns * kSkyRows;

struct FrameView {
    bool hasCamera = false;
    Mat4 viewProjection, screenProjection;
    Vec3 cameraPosition, cameraRight, cameraUp;
    Vec3 lightDirection;
    Color lightColor, ambient;
    // Where on the screen (normalised device coordinates) the sun's disc may show, if
    // anywhere.
    std::optional<Rect> sunDisc;
    // The sky's cells that ground drawn this frame is sure to hide, which the sky leaves out.
    std::bitset<kSkyCells> skyHidden;
};

struct Frame {
    FrameView view;
    std::vector<StreamVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<MeshInstance> instances;
    std::vector<DrawCommand> commands;
};

}  // namespace gs
