/*
 * Builds rotations and matrices and takes them apart again. Quaternions come from an axis and
 * angle, Euler angles, a facing direction or a pair of directions, and Mat4::trs turns one into
 * matrix columns. Matrices act on column vectors, so in a product the right-hand factor applies
 * first, as it does for quaternions. Inputs with no clear answer, such as a zero direction or a
 * singular matrix, fall back to identity or a substitute axis.
 */
#include "platform/core/Math.h"

namespace gs {

float wrap360(float degrees) {
    // fmod keeps the sign of its input: 725 gives 5, but -90 stays -90 and needs the added turn to
    // become 270.
    float r = std::fmod(degrees, 360.0f);
    if (r < 0)
        r += 360.0f;
    // fmod of a value just below 0 can round up to exactly 360.
    if (r >= 360.0f)
        r -= 360.0f;
    return r;
}

namespace portable {

float tan(float radians) {
    return static_cast<float>(std::tan(static_cast<double>(radians)));
}

float asin(float x) {
    return static_cast<float>(std::asin(static_cast<double>(x)));
}

float acos(float x) {
    return static_cast<float>(std::acos(static_cast<double>(x)));
}

float atan2(float y, float x) {
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

}  // namespace portable

// A quaternion stores half the angle: 90 degrees about up gives the sine and cosine of 45, about
// (0, 0.707, 0, 0.707). The axis may have any length above 1e-5; below that normalized() returns
// zero.
Quat Quat::angleAxis(float degrees, Vec3 axis) {
    Vec3 a = axis.normalized();
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

Quat Quat::euler(Vec3 d) {
    Quat yaw = angleAxis(d.y, Vec3::up());
    Quat pitch = angleAxis(d.x, Vec3::right());
    Quat roll = angleAxis(d.z, Vec3::forward());
    return yaw * pitch * roll;
}

Quat Quat::normalized() const {
    float n = std::sqrt(x * x + y * y + z * z + w * w);
    // A zero quaternion has no direction to keep, so it becomes identity instead of dividing by 0.
    return n > 0 ? Quat{x / n, y / n, z / n, w / n} : Quat{};
}

namespace {

// Expects perpendicular unit axes with cross(x, y) = z. Each branch takes the root of a component
// that is well away from 0, because the others are divided by it. A half turn about Y has m00 =
// m22 = -1 and m11 = 1, so the trace is -1 and the m11 branch runs: s = 4 and q = (0, 1, 0, 0).
Quat fromBasis(Vec3 xAxis, Vec3 yAxis, Vec3 zAxis) {
    // Columns of the rotation matrix are the three axes.
    float m00 = xAxis.x, m01 = yAxis.x, m02 = zAxis.x;
    float m10 = xAxis.y, m11 = yAxis.y, m12 = zAxis.y;
    float m20 = xAxis.z, m21 = yAxis.z, m22 = zAxis.z;
    float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0) {
        // trace + 1 equals 4w², so s is 4w; in the other branches it is four times x, y or z.
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

}  // namespace

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    Vec3 z = forward.normalized();
    // A forward vector of 1e-5 or shorter normalizes to zero and faces nowhere.
    if (z.sqrLength() == 0)
        return identity();
    // The order of the operands matters: up × forward gives +X in this left-handed space, and
    // swapping them would mirror the basis. A zero up hint also ends in the fallback below.
    Vec3 x = cross(up, z);
    if (x.sqrLength() < 1e-10f) {
        // The up hint is parallel to the facing axis: any perpendicular right axis will do.
        x = cross(std::fabs(z.y) < 0.99f ? Vec3::up() : Vec3::right(), z);
    }
    x = x.normalized();
    // z and x are perpendicular unit vectors, so y already has length 1. It replaces the up hint,
    // which need not be perpendicular to forward.
    Vec3 y = cross(z, x);
    return fromBasis(x, y, z);
}

Quat Quat::fromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = from.normalized(), b = to.normalized();
    float d = dot(a, b);
    if (d > 0.999999f)
        return identity();
    if (d < -0.999999f) {
        // Opposite directions have no cross product to turn about, so any axis perpendicular to a
        // serves. Right works unless a lies along X, where up takes over.
        Vec3 axis = cross(Vec3::right(), a);
        if (axis.sqrLength() < 1e-6f)
            axis = cross(Vec3::up(), a);
        return angleAxis(180.0f, axis);
    }
    Vec3 c = cross(a, b);
    // For unit vectors at angle θ, c has length sin θ, and (sin θ, 1 + cos θ) normalizes to (sin
    // θ/2, cos θ/2), so no trigonometry is needed. At 90 degrees that is (1, 1), scaled to 0.707
    // each.
    return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

// Expects unit quaternions; t is not clamped.
Quat Quat::slerp(Quat a, Quat b, float t) {
    float c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation, so flipping b when the dot product is negative makes the
    // blend take the shorter way round.
    if (c < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        c = -c;
    }
    // Near 1 the angle is under about 1.8 degrees and sin(theta) nears 0, so dividing by it would
    // lose precision. A straight blend, normalized again, is close enough.
    if (c > 0.9995f) {
        Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
               a.w + (b.w - a.w) * t};
        return r.normalized();
    }
    float theta = portable::acos(c);
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

// Undoes euler(), so the two must agree on the rotation order. With that order -m12 is the sine of
// the pitch, and the pairs fed to atan2 share a factor cos(pitch) that cancels.
Vec3 Quat::eulerAngles() const {
    Quat q = normalized();
    // Rows of the rotation matrix that the yaw * pitch * roll order makes readable.
    float m02 = 2 * (q.x * q.z + q.w * q.y);
    float m12 = 2 * (q.y * q.z - q.w * q.x);
    float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
    float m10 = 2 * (q.x * q.y + q.w * q.z);
    float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    float m20 = 2 * (q.x * q.z - q.w * q.y);
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    float sx = std::clamp(-m12, -1.0f, 1.0f);
    float pitch = portable::asin(sx);
    float yaw, roll;
    // The limit lies about 0.26 degrees from vertical; closer in, cos(pitch) is too small for the
    // atan2 pairs to be reliable.
    if (std::fabs(sx) < 0.99999f) {
        yaw = portable::atan2(m02, m22);
        roll = portable::atan2(m10, m11);
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis, put it all in yaw.
        yaw = portable::atan2(-m20, m00);
        roll = 0;
    }
    // Wrapping means a pitch of -30 is reported as 330.
    return {wrap360(pitch * kRad2Deg), wrap360(yaw * kRad2Deg), wrap360(roll * kRad2Deg)};
}

float angleBetween(Quat a, Quat b) {
    // The absolute value treats q and -q as equal, so the result stays within 0 to 180 degrees.
    // The dot product is the cosine of half the angle, hence the doubling.
    float c = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2.0f * portable::acos(std::min(c, 1.0f)) * kRad2Deg;
}

// Each column is where a scaled local axis lands, so points are scaled first, then rotated, then
// moved.
Mat4 Mat4::trs(Vec3 t, Quat r, Vec3 s) {
    Mat4 o;
    Vec3 cx = r * Vec3{s.x, 0, 0};
    Vec3 cy = r * Vec3{0, s.y, 0};
    Vec3 cz = r * Vec3{0, 0, s.z};
    o.m[0] = cx.x, o.m[1] = cx.y, o.m[2] = cx.z, o.m[3] = 0;
    o.m[4] = cy.x, o.m[5] = cy.y, o.m[6] = cy.z, o.m[7] = 0;
    o.m[8] = cz.x, o.m[9] = cz.y, o.m[10] = cz.z, o.m[11] = 0;
    o.m[12] = t.x, o.m[13] = t.y, o.m[14] = t.z, o.m[15] = 1;
    return o;
}

Mat4 Mat4::perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
    Mat4 o;
    float f = 1.0f / portable::tan(fovYDegrees * kDeg2Rad * 0.5f);
    // A new Mat4 is identity; its 1 in the last corner would otherwise be added to w.
    for (float& v : o.m)
        v = 0;
    o.at(0, 0) = f / aspect;
    o.at(1, 1) = f;
    // With near 1 and far 3 these two terms are 2 and -3: z = 1 gives -1 / 1 = -1 and z = 3 gives
    // 3 / 3 = 1. The 1 in row 3 copies z into w for that divide.
    o.at(2, 2) = (zFar + zNear) / (zFar - zNear);
    o.at(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    o.at(3, 2) = 1.0f;
    return o;
}

// Keeps the identity's last row, so w stays 1. With l = 0 and r = 800, x = 0 maps to -1 and x =
// 800 to 1.
Mat4 Mat4::ortho(float l, float r, float b, float t, float n, float f) {
    Mat4 o;
    o.at(0, 0) = 2 / (r - l);
    o.at(1, 1) = 2 / (t - b);
    o.at(2, 2) = 2 / (f - n);
    o.at(0, 3) = -(r + l) / (r - l);
    o.at(1, 3) = -(t + b) / (t - b);
    o.at(2, 3) = -(f + n) / (f - n);
    return o;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int rr = 0; rr < 4; ++rr) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += at(rr, k) * o.at(k, c);
            r.at(rr, c) = s;
        }
    return r;
}

void Mat4::transform4(Vec3 p, float out[4]) const {
    for (int r = 0; r < 4; ++r)
        out[r] = at(r, 0) * p.x + at(r, 1) * p.y + at(r, 2) * p.z + at(r, 3);
}

Vec3 Mat4::transformPoint(Vec3 p) const {
    float o[4];
    transform4(p, o);
    // Affine matrices give w = 1. A projection gives 0 for points in the camera's plane, which are
    // left undivided.
    float w = o[3] != 0 ? o[3] : 1.0f;
    return {o[0] / w, o[1] / w, o[2] / w};
}

Vec3 Mat4::transformDirection(Vec3 d) const {
    return {at(0, 0) * d.x + at(0, 1) * d.y + at(0, 2) * d.z,
            at(1, 0) * d.x + at(1, 1) * d.y + at(1, 2) * d.z,
            at(2, 0) * d.x + at(2, 1) * d.y + at(2, 2) * d.z};
}

// Divides the matrix of cofactors, already transposed, by the determinant. It handles projections
// as well as affine matrices.
Mat4 Mat4::inverse() const {
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Reuses the first row of cofactors against the first column instead of working out the
    // determinant separately.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Mat4 r;
    // A singular matrix, such as one with a scale of 0, returns identity. The test is exact, so a
    // tiny determinant still divides.
    if (det == 0)
        return r;
    for (int i = 0; i < 16; ++i)
        r.m[i] = inv[i] / det;
    return r;
}

}  // namespace gs
