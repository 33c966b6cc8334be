#include "platform/ui/Image.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace gs {

std::span<const EnumName> enumNames(Image::Type) {
    static constexpr std::array<EnumName, 2> names{{
        {"Simple", static_cast<int>(Image::Type::Simple)},
        {"Filled", static_cast<int>(Image::Type::Filled)},
    }};
    return names;
}

std::span<const EnumName> enumNames(Image::FillMethod) {
    static constexpr std::array<EnumName, 3> names{{
        {"Horizontal", static_cast<int>(Image::FillMethod::Horizontal)},
        {"Vertical", static_cast<int>(Image::FillMethod::Vertical)},
        {"Radial360", static_cast<int>(Image::FillMethod::Radial360)},
    }};
    return names;
}

void Image::fields(FieldVisitor& v) {
    Graphic::fields(v);
    v.field("sprite", spriteAsset);
    v.field("type", imageType);
    v.field("fillMethod", method);
    v.field("fillAmount", amount);
    v.field("fillOrigin", origin);
    v.field("fillClockwise", clockwise);
}

void Image::setSprite(Asset<Sprite> s) {
    spriteAsset = std::move(s);
    setVerticesDirty();
}

void Image::setType(Type t) {
    imageType = t;
    setVerticesDirty();
}

void Image::setFillMethod(FillMethod m) {
    method = m;
    setVerticesDirty();
}

void Image::setFillAmount(float a) {
    a = std::clamp(a, 0.0f, 1.0f);
    if (a == amount)
        return;
    amount = a;
    setVerticesDirty();
}

void Image::setFillOrigin(int o) {
    origin = o;
    setVerticesDirty();
}

void Image::setFillClockwise(bool on) {
    clockwise = on;
    setVerticesDirty();
}

void Image::setNativeSize() {
    const Sprite* s = sprite();
    RectTransform* rt = rectTransform();
    if (!s || !rt)
        return;
    rt->anchorMax = rt->anchorMin;
    rt->sizeDelta = s->size();
    setVerticesDirty();
}

const Texture* Image::mainTexture() const {
    const Sprite* s = sprite();
    return s ? s->texture().get() : nullptr;
}

void Image::populateMesh(UiMesh& out) {
    const Rect r = meshRect();
    const Rect uv = sprite() ? sprite()->uvRect() : Rect{0, 0, 1, 1};
    // Data may hold any number; the geometry uses the clamped one.
    const float fill = std::clamp(amount, 0.0f, 1.0f);
    if (imageType == Type::Filled && fill <= 0)
        return;

    // The part of the rectangle shown, in normalised coordinates.
    Vec2 lo{0, 0}, hi{1, 1};
    if (imageType == Type::Filled && method == FillMethod::Radial360) {
        addRadial(out, r, uv);
        return;
    }
    if (imageType == Type::Filled && method == FillMethod::Horizontal) {
        if (origin == 1)
            lo.x = 1 - fill;
        else
            hi.x = fill;
    } else if (imageType == Type::Filled && method == FillMethod::Vertical) {
        if (origin == 1)
            lo.y = 1 - fill;
        else
            hi.y = fill;
    }
    auto corner = [&](Vec2 t) { return vertex(r.pointAt(t), uv.pointAt(t)); };
    out.addQuad(corner(lo), corner({lo.x, hi.y}), corner(hi), corner({hi.x, lo.y}));
}

// A pie swept from the origin's edge about the centre, clipped to the rectangle: in
// normalised space the rectangle is a square, so a quarter of the fill reaches a corner
// whatever the rectangle's shape. Drawn as a fan from the centre.
void Image::addRadial(UiMesh& out, Rect r, Rect uv) const {
    const float fill = std::clamp(amount, 0.0f, 1.0f);
    static constexpr std::array<float, 4> originAngle{270, 0, 90, 180};  // bottom right top left
    const float start = originAngle[static_cast<size_t>(std::clamp(origin, 0, 3))];
    const float sweep = fill * 360;
    const float turn = clockwise ? -1.0f : 1.0f;

    auto edgePoint = [](float degrees) {
        const float a = degrees * kDeg2Rad;
        Vec2 d{std::cos(a), std::sin(a)};
        const float m = std::max(std::fabs(d.x), std::fabs(d.y));
        // From [-1, 1] to [0, 1].
        return Vec2{d.x / m * 0.5f + 0.5f, d.y / m * 0.5f + 0.5f};
    };
    auto add = [&](Vec2 t) { out.addVertex(vertex(r.pointAt(t), uv.pointAt(t))); };

    const auto base = static_cast<uint32_t>(out.vertices.size());
    add({0.5f, 0.5f});
    add(edgePoint(start));
    // Every origin is an edge's midpoint, so the sweep meets a corner at each odd eighth.
    for (float along = 45; along < sweep; along += 90)
        add(edgePoint(start + along * turn));
    add(edgePoint(start + sweep * turn));
    const auto last = static_cast<uint32_t>(out.vertices.size());
    for (uint32_t i = base + 1; i + 1 < last; ++i)
        out.addTriangle(base, i, i + 1);
}

}  // namespace gs
