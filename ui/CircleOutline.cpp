/*
 * Builds an outline from rings of shifted vertex copies, growing evenly out to the effect
 * distance. The lower bounds on the settings keep ModifyVertices from dividing by zero, both for
 * the ring radius and for the angle between samples.
 */
#include "ui/CircleOutline.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace gs {

void CircleOutline::fields(FieldVisitor& v) {
    ModifiedShadow::fields(v);
    v.field("circleCount", circles);
    v.field("firstSample", first);
    v.field("sampleIncrement", increment);
}

void CircleOutline::onCreate() {
    circles = clampSetting("circleCount", circles, 1, INT_MAX);
    first = clampSetting("firstSample", first, 2, INT_MAX);
    increment = clampSetting("sampleIncrement", increment, 1, INT_MAX);
}

void CircleOutline::setCircleCount(int value) {
    circles = std::max(value, 1);
    markGraphicDirty();
}

void CircleOutline::setFirstSample(int value) {
    first = std::max(value, 2);
    markGraphicDirty();
}

void CircleOutline::setSampleIncrement(int value) {
    increment = std::max(value, 1);
    markGraphicDirty();
}

void CircleOutline::ModifyVertices(std::vector<UiVertex>& list) {
    const size_t n = list.size();
    const auto c = static_cast<size_t>(circles);
    // The ring sizes form an arithmetic series; c × (c − 1) is even, so the halving is exact.
    const size_t samples =
        c * (2 * static_cast<size_t>(first) + static_cast<size_t>(increment) * (c - 1)) / 2;
    // The 1 stands for the graphic itself. With the defaults the rings hold 4 and 6 samples, so
    // samples is 10 and the list needs room for 11 times its vertices.
    reserveVertices(list, n * (1 + samples));
    const Vec2 d = effectDistance();
    size_t start = 0;
    for (int i = 1; i <= circles; ++i) {
        // Ring i lies at i / circles of the distance, so the last ring reaches it in full; unequal
        // x and y distances make the rings ellipses.
        const float rx = d.x / static_cast<float>(circles) * static_cast<float>(i);
        const float ry = d.y / static_cast<float>(circles) * static_cast<float>(i);
        const int count = first + (i - 1) * increment;
        const float step = 2 * std::numbers::pi_v<float> / static_cast<float>(count);
        // Odd rings start half a step in and even rings at angle zero. With the defaults, ring 1
        // starts at 45 degrees in steps of 90, ring 2 at 0 in steps of 60.
        float a = i % 2 == 0 ? 0 : step / 2;
        for (int j = 0; j < count; ++j) {
            addCopy(list, start, n, rx * std::cos(a), ry * std::sin(a));
            a += step;
        }
    }
}

}  // namespace gs
