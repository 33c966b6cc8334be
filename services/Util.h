#pragma once

// Small helpers: clock readings, compact numbers, rounding, planar rotation and the angle
// normalisation that steering and spawn placement apply to engine Euler angles.
//
// The local clock readings count from 1970-01-01 00:00:00 taken without a zone, so they are
// local wall-clock seconds (Unix time moved by the zone offset in force), not Unix time.

#include "platform/core/Math.h"
#include "platform/render/Rect.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace gs {

class GameObject;
class Image;
class RectTransform;

class Util {
public:
    Util() = delete;

    // 64-bit: the seconds since 1970 pass the largest 32-bit int in January 2038.
    static int64_t GetCurrentTimeUtc();
    static int64_t GetCurrentTime();
    // What GetCurrentTime reads at the moment `at`.
    static int64_t localSecondsAt(std::chrono::system_clock::time_point at);
    static int GetCurrentTimeInDays();
    static int64_t GetCurrentTimeInMills();
    static double GetCurrentTimeInDouble();

    // 12345 -> "12.3K", 2500000 -> "2.5M"; the tenths digit is cut off, never rounded.
    static std::string formatValue(int value);
    // Text that is not a 32-bit decimal integer gives "".
    static std::string formatValue(std::string_view value);

    // Adds 0.5 and truncates: negative values move toward zero (-2.5 -> -2).
    static int RoundToInt(float value);
    static float keep2Point(float value);

    // Counter-clockwise in the x-y plane; the result's z is always 0.
    static Vec3 rotateVector(Vec3 org, float rotateAngle);
    // Adds the signed angle from fromDir to toDir to the object's local roll.
    static void rotateObj(GameObject& obj, Vec3 fromDir, Vec3 toDir);

    // Maps [0, 360) into (-180, 180]; only one wrap is removed.
    static float CheckAngle(float value);

    // The main camera's screen area at depth 0 in world units, grown by the offsets on every
    // side; also kept as the last computed rectangle.
    static Rect getCameraRect(float widthOffset, float heightOffset);
    static Rect lastCameraRect() { return rect; }
    // The world point at depth z under the pointer, on the main camera's ray through it.
    static Vec3 getTouchPos(float z);

    // Keeps the image's red, green and blue.
    static void setImageAlpha(Image& img, float alpha);
    // Resizes the rectangle about its pivot: the pivot point stays where it was.
    static void SetRectTransformSize(RectTransform& trans, Vec2 newSize);

private:
    static Rect rect;
};

}  // namespace gs
