/*
 * Gathers helpers for clock readings, short number texts, angles, pointer positions and UI sizes;
 * the one thing kept between calls is the last camera rectangle. The local-time readings share one
 * shifted duration, from which each takes its own unit, while the UTC reading skips the shift. The
 * text form of formatValue parses and hands over to the int form. The camera helpers log and
 * return a fallback when there is no main camera.
 */
#include "services/Util.h"

#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include "platform/core/GameObject.h"

#include <charconv>
#include <chrono>
#include <ctime>

namespace gs {

namespace {

using Clock = std::chrono::system_clock;

// Unix time of now moved by the zone offset in force now: the local date-time's distance from
// the zone-less 1970 date-time.
Clock::duration sinceEpochLocal(Clock::time_point at = Clock::now()) {
    std::time_t t = Clock::to_time_t(at);
    std::tm local{};
    localtime_r(&t, &local);
    // Only the offset comes from the whole-second calendar value; the fraction stays in `at`,
    // which the millisecond and double readings need. At UTC+2 the sum is 7200 seconds ahead of
    // Unix time.
    return at.time_since_epoch() + std::chrono::seconds(local.tm_gmtoff);
}

// duration_cast truncates toward zero, which is what every reading asks for.
template <class Unit>
int64_t count(Clock::duration d) {
    return std::chrono::duration_cast<Unit>(d).count();
}

std::string_view trimmed(std::string_view s) {
    constexpr std::string_view space = " \t\n\v\f\r";
    size_t first = s.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

}  // namespace

int64_t Util::GetCurrentTimeUtc() {
    return count<std::chrono::seconds>(Clock::now().time_since_epoch());
}

int64_t Util::GetCurrentTime() {
    return localSecondsAt(Clock::now());
}

int64_t Util::localSecondsAt(Clock::time_point at) {
    return count<std::chrono::seconds>(sinceEpochLocal(at));
}

int Util::GetCurrentTimeInDays() {
    return static_cast<int>(count<std::chrono::days>(sinceEpochLocal()));
}

int64_t Util::GetCurrentTimeInMills() {
    return count<std::chrono::milliseconds>(sinceEpochLocal());
}

double Util::GetCurrentTimeInDouble() {
    return std::chrono::duration<double>(sinceEpochLocal()).count();
}

// Digits are cut, not rounded: 1290000 gives 1 and 290000 / 100000 = 2, so "1.2M", and 12999 gives
// "12.9K". Below 10000, negatives included, the number is written in full.
std::string Util::formatValue(int value) {
    if (value >= 1000000)
        return std::to_string(value / 1000000) + "." + std::to_string(value % 1000000 / 100000) +
               "M";
    if (value >= 10000)
        return std::to_string(value / 1000) + "." + std::to_string(value % 1000 / 100) + "K";
    return std::to_string(value);
}

std::string Util::formatValue(std::string_view value) {
    std::string_view s = trimmed(value);
    // from_chars takes a minus sign but not a plus sign.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        // Once the plus is gone, from_chars would read "+-5" as -5, so a second sign is refused
        // here.
        if (!s.empty() && s.front() == '-')
            return "";
    }
    int parsed = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), parsed);
    if (ec != std::errc{} || end != s.data() + s.size())
        return "";
    return formatValue(parsed);
}

int Util::RoundToInt(float value) {
    return static_cast<int>(value + 0.5f);
}

float Util::keep2Point(float value) {
    return static_cast<float>(static_cast<int>(value * 100.0f + 0.5f)) / 100.0f;
}

Vec3 Util::rotateVector(Vec3 org, float rotateAngle) {
    float a = rotateAngle / 180.0f * kPi;
    float c = std::cos(a);
    float s = std::sin(a);
    return {org.x * c - org.y * s, org.x * s + org.y * c, 0.0f};
}

void Util::rotateObj(GameObject& obj, Vec3 fromDir, Vec3 toDir) {
    float d = std::sqrt(fromDir.sqrLength() * toDir.sqrLength());
    float angle = 0.0f;
    // A zero-length direction has no angle, so the turn is then 0. The clamp is needed because
    // rounding can push the quotient just past 1, where acos has no value.
    if (d >= 1e-15f)
        angle = portable::acos(std::clamp(dot(fromDir, toDir) / d, -1.0f, 1.0f)) * 57.29578f;
    // The z part of the cross product tells the side: from (1, 0) to (0, 1) it is 1, so z grows by
    // 90 degrees. Exactly opposite directions give 0 and turn by -180.
    float sign = fromDir.x * toDir.y - fromDir.y * toDir.x > 0 ? 1.0f : -1.0f;
    Transform& t = obj.transform();
    Vec3 euler = t.localEulerAngles();
    euler.z += sign * angle;
    t.setLocalEulerAngles(euler);
}

// Folds 0 to 360 into -180 to 180: 190 gives 10 - 180 = -170, and 90 gives -90 + 180 = 90.
float Util::CheckAngle(float value) {
    float d = value - 180.0f;
    return d > 0 ? d - 180.0f : d + 180.0f;
}

Rect Util::rect;

Rect Util::getCameraRect(float widthOffset, float heightOffset) {
    Camera* camera = Camera::main();
    if (!camera) {
        log::error("getCameraRect: there is no main camera");
        return rect;
    }
    Vec3 a = camera->screenToWorldPoint({0, 0, 0});
    Vec3 b = camera->screenToWorldPoint(
        {static_cast<float>(Screen::width()), static_cast<float>(Screen::height()), 0});
    float x = a.x - widthOffset;
    float y = a.y - heightOffset;
    rect = Rect(x, y, (b.x + widthOffset) - x, (b.y + heightOffset) - y);
    return rect;
}

Vec3 Util::getTouchPos(float z) {
    Camera* camera = Camera::main();
    if (!camera) {
        log::error("getTouchPos: there is no main camera");
        return {};
    }
    Ray ray = camera->screenPointToRay(Input::pointerPosition());
    // A ray along the plane never reaches depth z; its origin is the nearest sane answer.
    if (std::fabs(ray.direction.z) < 1e-6f) {
        log::error("getTouchPos: the pointer ray runs parallel to the plane z = {}", z);
        return ray.origin;
    }
    // Solves origin.z + t * direction.z = z: from depth -10 with direction.z 1, the plane z = 0
    // lies at t = 10.
    float t = (z - ray.origin.z) / ray.direction.z;
    return ray.origin + ray.direction * t;
}

void Util::setImageAlpha(Image& img, float alpha) {
    Color c = img.color();
    c.a = alpha;
    img.setColor(c);
}

void Util::SetRectTransformSize(RectTransform& trans, Vec2 newSize) {
    const Vec2 delta = newSize - trans.size();
    const Vec2 pivot = trans.pivot;
    // The growth is split by the pivot, so the pivot point stays put: going from 100 to 140 wide
    // with pivot.x 0.25 moves the left edge out by 10 and the right one by 30.
    const Vec2 lowerLeft = trans.offsetMin() - Vec2{delta.x * pivot.x, delta.y * pivot.y};
    const Vec2 upperRight =
        trans.offsetMax() + Vec2{delta.x * (1 - pivot.x), delta.y * (1 - pivot.y)};
    trans.setOffsetMin(lowerLeft);
    trans.setOffsetMax(upperRight);
}

}  // namespace gs
