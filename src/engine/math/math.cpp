/*
 * Implements the math types' heavier operations: damping, noise, vectors, rotations, 4x4 matrices,
 * ray and box tests, colour conversion, arc-length splines and display text. Most functions are
 * pure; the state kept here is a noise table built on first use and the lengths a spline measures
 * when its knots are set. Rotations pass through a few shared conventions: angles in degrees at
 * the Quaternion interface, column vectors, translation in the fourth column, and +z as forward in
 * LookRotation. Degenerate input such as zero-length vectors or singular matrices generally yields
 * a fixed fallback rather than a division by zero.
 */
#include "engine/math/math.h"

#include <array>

#include "engine/text/text.h"

namespace engine {

// ---- Mathf --------------------------------------------------------------------------------------

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
  // The floor keeps omega finite when a caller passes 0 or a negative time.
  smoothTime = Max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  // Cheap approximation of exp(-x), good for the small x a frame step gives.
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float originalTo = target;
  float maxChange = maxSpeed * smoothTime;
  // Limiting the distance the spring sees is what enforces maxSpeed: with maxSpeed 10 and
  // smoothTime 0.3 it never pulls from more than 3 units away. The real goal stays in originalTo
  // for the overshoot test below.
  change = Clamp(change, -maxChange, maxChange);
  target = current - change;
  float temp = (currentVelocity + omega * change) * deltaTime;
  // Uses the old velocity and must run before the caller's variable is read again, since
  // currentVelocity is the only state carried between frames. Each smoothed value needs its own.
  currentVelocity = (currentVelocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // Never overshoot: once past the target, sit on it.
  if ((originalTo - current > 0.0f) == (output > originalTo)) {
    output = originalTo;
    // output equals originalTo here, so the velocity becomes 0; the deltaTime test avoids 0 / 0 on
    // a zero-length step.
    currentVelocity = deltaTime > 0.0f ? (output - originalTo) / deltaTime : 0.0f;
  }
  return output;
}

// Smears the highest set bit of value - 1 into all lower bits, then adds 1. For 5: 4 is 100b,
// which fills to 111b, giving 8. Subtracting 1 first lets an exact power such as 8 map to itself.
// Zero and negative values give 1.
int Mathf::NextPowerOfTwo(int value) {
  if (value <= 1) return 1;
  uint32_t v = static_cast<uint32_t>(value) - 1;
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  return static_cast<int>(v + 1);
}

int Mathf::ClosestPowerOfTwo(int value) {
  if (value <= 1) return 1;
  int next = NextPowerOfTwo(value);
  int prev = next >> 1;
  // A tie goes up: 6 is 2 away from both 4 and 8 and returns 8, while 5 returns 4. An exact power
  // is its own next, at distance 0, so it is returned unchanged.
  return (value - prev) < (next - value) ? prev : next;
}

namespace {

// A fixed shuffle of 0..255 (our own, made once from a constant seed), doubled so lookups never wrap.
struct PerlinTable {
  std::array<uint8_t, 512> p{};
  PerlinTable() {
    std::array<uint8_t, 256> base{};
    for (int i = 0; i < 256; ++i) base[i] = static_cast<uint8_t>(i);
    // The shuffle is a Fisher-Yates pass driven by a xorshift generator. Changing the seed, the
    // shifts or the loop order changes all noise output, so anything generated from it would look
    // different. The seed must not be 0, because xorshift never leaves 0.
    uint32_t s = 0x2545F491u;
    for (int i = 255; i > 0; --i) {
      s ^= s << 13;
      s ^= s >> 17;
      s ^= s << 5;
      int j = static_cast<int>(s % static_cast<uint32_t>(i + 1));
      std::swap(base[i], base[j]);
    }
    for (int i = 0; i < 512; ++i) p[i] = base[i & 255];
  }
};
const PerlinTable& Perm() {
  // A function-local static is built once on first call, and the language makes that
  // initialisation thread safe.
  static const PerlinTable t;
  return t;
}

// The quintic 6t^5 - 15t^4 + 10t^3 maps 0 to 0, 0.5 to 0.5 and 1 to 1. Its first and second
// derivatives are 0 at both ends, so neighbouring noise cells join without visible creases.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
// Gives the dot product of the offset (x, y) with one of eight fixed directions, picked by the low
// three bits of the hash.
float Grad(int hash, float x, float y) {
  // Eight unit-ish directions; (1, 1) style diagonals give the same range as the axes after scaling.
  switch (hash & 7) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return x;
    case 5: return -x;
    case 6: return y;
    default: return -y;
  }
}

}  // namespace

// Blends the gradients of the four lattice corners around the point. On whole-number coordinates
// the offset to the nearest corner is zero, so the result is exactly 0.5; sample at fractional
// steps to see variation. The pattern repeats every 256 units on each axis, and the result is not
// clamped to [0, 1].
float Mathf::PerlinNoise(float x, float y) {
  const auto& p = Perm().p;
  float fx = std::floor(x), fy = std::floor(y);
  // Wrap the lattice coordinates into the table; ToInt keeps NaN/inf inputs well defined.
  int xi = ToInt(fx) & 255, yi = ToInt(fy) & 255;
  // Offsets come from floor, not truncation, so they stay in [0, 1) below zero too: x = -0.25 has
  // cell -1, which masks to 255, and offset 0.75.
  float xf = x - fx, yf = y - fy;
  float u = Fade(xf), v = Fade(yf);
  // The largest index is 255 + 255 + 1 = 511, the last entry of the doubled table.
  int aa = p[p[xi] + yi], ab = p[p[xi] + yi + 1];
  int ba = p[p[xi + 1] + yi], bb = p[p[xi + 1] + yi + 1];
  float x1 = LerpUnclamped(Grad(aa, xf, yf), Grad(ba, xf - 1.0f, yf), u);
  float x2 = LerpUnclamped(Grad(ab, xf, yf - 1.0f), Grad(bb, xf - 1.0f, yf - 1.0f), u);
  float n = LerpUnclamped(x1, x2, v);  // about [-1, 1]
  // An infinite coordinate makes the offset infinity minus infinity, which is NaN, so both NaN and
  // infinite inputs end at the midpoint.
  if (std::isnan(n)) return 0.5f;
  return (n + 1.0f) * 0.5f;
}

// ---- Vectors ------------------------------------------------------------------------------------

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
  float dx = target.x - current.x, dy = target.y - current.y;
  float sq = dx * dx + dy * dy;
  // The sign test matters because squaring hides it: a negative step must push away from the
  // target, not count as arrival. The zero test prevents dividing by a zero distance below.
  if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
  float dist = std::sqrt(sq);
  // From (0, 0) to (3, 4) with a step of 1, the distance is 5 and the result is (0.6, 0.8).
  return {current.x + dx / dist * maxDistanceDelta, current.y + dy / dist * maxDistanceDelta};
}

Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
  float sq = v.sqrMagnitude();
  // Comparing squares spares the square root for vectors already short enough. A zero vector never
  // passes this test, so the division is by a positive length.
  if (sq > maxLength * maxLength) {
    float m = std::sqrt(sq);
    return {v.x / m * maxLength, v.y / m * maxLength};
  }
  return v;
}

// Unsigned angle in degrees, 0 to 180, so the order of the arguments does not matter. A
// zero-length argument gives 0.
float Vector2::Angle(Vector2 from, Vector2 to) {
  float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denom < 1e-15f) return 0.0f;
  // Rounding can push the cosine of parallel vectors just past 1, where acos would return NaN.
  float dot = Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
  return std::acos(dot) * Mathf::Rad2Deg;
}

Vector2 Vector2::SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
  // The 3D version does the work so both share one spring and one overshoot rule. It writes to
  // this local copy, so the velocity has to be copied back to the caller afterwards.
  Vector3 vel(currentVelocity);
  Vector3 out = Vector3::SmoothDamp(Vector3(current), Vector3(target), vel, smoothTime, maxSpeed, deltaTime);
  currentVelocity = Vector2(vel);
  return Vector2(out);
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
  Vector3 d = target - current;
  float sq = d.sqrMagnitude();
  // Same arrival rule as the Vector2 version: returning target itself, not a computed point,
  // avoids leaving a rounding remainder, and a negative step moves away.
  if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
  float dist = std::sqrt(sq);
  return {current.x + d.x / dist * maxDistanceDelta, current.y + d.y / dist * maxDistanceDelta,
          current.z + d.z / dist * maxDistanceDelta};
}

float Vector3::Angle(Vector3 from, Vector3 to) {
  float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denom < 1e-15f) return 0.0f;
  float dot = Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
  return std::acos(dot) * Mathf::Rad2Deg;
}

// The division by the squared length means onNormal need not be a unit vector: projecting (3, 4,
// 0) on (2, 0, 0) gives 2 * 6 / 4 = 3, so (3, 0, 0). A near-zero normal gives zero.
Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
  float sq = Dot(onNormal, onNormal);
  if (sq < Mathf::Epsilon) return zero;
  float dot = Dot(v, onNormal);
  return {onNormal.x * dot / sq, onNormal.y * dot / sq, onNormal.z * dot / sq};
}

// The part of v that Project leaves out: (3, 4, 0) with normal (2, 0, 0) gives (0, 4, 0). A
// near-zero normal removes nothing and returns v, so the two results still add up to v.
Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
  float sq = Dot(planeNormal, planeNormal);
  if (sq < Mathf::Epsilon) return v;
  float dot = Dot(v, planeNormal);
  return {v.x - planeNormal.x * dot / sq, v.y - planeNormal.y * dot / sq, v.z - planeNormal.z * dot / sq};
}

// inNormal must be a unit vector, as it is not normalised here; a normal of length 2 would count
// four times. Direction (1, -1, 0) on normal (0, 1, 0) gives f = 2 and the result (1, 1, 0).
Vector3 Vector3::Reflect(Vector3 inDirection, Vector3 inNormal) {
  float f = -2.0f * Dot(inNormal, inDirection);
  return {f * inNormal.x + inDirection.x, f * inNormal.y + inDirection.y, f * inNormal.z + inDirection.z};
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
  float sq = v.sqrMagnitude();
  if (sq > maxLength * maxLength) {
    float m = std::sqrt(sq);
    return {v.x / m * maxLength, v.y / m * maxLength, v.z / m * maxLength};
  }
  return v;
}

namespace {
// A unit vector perpendicular to n (n unit).
Vector3 AnyPerpendicular(Vector3 n) {
  Vector3 c = Vector3::Cross(n, Vector3::right);
  // The cross product with right vanishes when n lies along the x axis; up is then certain to be
  // at a wide angle to n.
  if (c.sqrMagnitude() < 1e-6f) c = Vector3::Cross(n, Vector3::up);
  return c.normalized();
}
}  // namespace

// Turns the direction along the arc and blends the length linearly. From (2, 0, 0) to (0, 4, 0) at
// t = 0.5 the length is 3 at 45 degrees, about (2.12, 2.12, 0). t outside 0 to 1 keeps turning
// past the ends.
Vector3 Vector3::SlerpUnclamped(Vector3 a, Vector3 b, float t) {
  float ma = a.magnitude(), mb = b.magnitude();
  // A vector of almost no length has no direction to turn, so the blend falls back to a straight
  // line.
  if (ma < 1e-5f || mb < 1e-5f) return LerpUnclamped(a, b, t);
  Vector3 da = a / ma, db = b / mb;
  float dot = Mathf::Clamp(Dot(da, db), -1.0f, 1.0f);
  float theta = std::acos(dot);
  float mag = ma + (mb - ma) * t;
  if (theta < 1e-5f) return LerpUnclamped(da, db, t).normalized() * mag;
  Vector3 axis = Cross(da, db);
  // Nearly equal directions have already returned, so a vanishing cross product here means
  // opposite ones. Any perpendicular axis then gives a valid half turn.
  if (axis.sqrMagnitude() < 1e-12f) axis = AnyPerpendicular(da);
  Quaternion q = Quaternion::AngleAxis(theta * t * Mathf::Rad2Deg, axis);
  return (q * da) * mag;
}

Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta, float maxMagnitudeDelta) {
  float mc = current.magnitude(), mt = target.magnitude();
  float mag = Mathf::MoveTowards(mc, mt, maxMagnitudeDelta);
  if (mc < 1e-5f || mt < 1e-5f) return MoveTowards(current, target, maxMagnitudeDelta);
  Vector3 dc = current / mc, dt = target / mt;
  float dot = Mathf::Clamp(Dot(dc, dt), -1.0f, 1.0f);
  float theta = std::acos(dot);
  // The direction has arrived but the length may not have, so this returns dt * mag and not
  // target.
  if (theta <= maxRadiansDelta) return dt * mag;
  Vector3 axis = Cross(dc, dt);
  if (axis.sqrMagnitude() < 1e-12f) axis = AnyPerpendicular(dc);
  Quaternion q = Quaternion::AngleAxis(maxRadiansDelta * Mathf::Rad2Deg, axis);
  return (q * dc) * mag;
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
  smoothTime = Mathf::Max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vector3 change = current - target;
  Vector3 originalTo = target;
  float maxChange = maxSpeed * smoothTime;
  float sq = change.sqrMagnitude();
  // Scales the whole vector rather than each axis, so the speed limit is the same in all
  // directions. With an infinite maxSpeed the comparison is false and no infinity enters the
  // arithmetic.
  if (sq > maxChange * maxChange) change = change / std::sqrt(sq) * maxChange;
  target = current - change;
  Vector3 temp = (currentVelocity + change * omega) * deltaTime;
  currentVelocity = (currentVelocity - temp * omega) * exp;
  Vector3 output = target + (change + temp) * exp;
  // A positive dot product means the output lies beyond the target as seen from the start.
  // Snapping there and clearing the velocity stops the spring from swinging back.
  if (Dot(originalTo - current, output - originalTo) > 0.0f) {
    output = originalTo;
    currentVelocity = zero;
  }
  return output;
}

// ---- Quaternion ---------------------------------------------------------------------------------

Quaternion Quaternion::Normalize(Quaternion q) {
  float m = std::sqrt(Dot(q, q));
  // A zero quaternion is no rotation at all, so it becomes identity instead of dividing by zero.
  if (m < Mathf::Epsilon) return identity;
  return {q.x / m, q.y / m, q.z / m, q.w / m};
}

Quaternion Quaternion::Euler(float x, float y, float z) {
  float hx = x * Mathf::Deg2Rad * 0.5f, hy = y * Mathf::Deg2Rad * 0.5f, hz = z * Mathf::Deg2Rad * 0.5f;
  Quaternion qx{std::sin(hx), 0, 0, std::cos(hx)};
  Quaternion qy{0, std::sin(hy), 0, std::cos(hy)};
  Quaternion qz{0, 0, std::sin(hz), std::cos(hz)};
  // The product applies roll (z) first, then pitch (x), then yaw (y). eulerAngles takes the
  // rotation apart in this same order, so the two must change together.
  return qy * qx * qz;
}

namespace {
// Adds or removes one turn at most, which is enough for the asin and atan2 results passed in, all
// within -180 to 180. It is not a general wrap for larger angles.
float WrapDegrees(float d) {
  // Into [0, 360): a tiny negative rounding to 360 must come out as 0.
  if (d < 0.0f) d += 360.0f;
  if (d >= 360.0f) d -= 360.0f;
  if (d == 0.0f) d = 0.0f;  // no -0
  return d;
}
}  // namespace

// Returns angles in [0, 360), so a pitch of -30 reads as 330. The angles describe the same
// rotation but need not be the ones Euler was given, as several triples can name one rotation.
Vector3 Quaternion::eulerAngles() const {
  Quaternion q = Normalize(*this);
  // Rotation matrix entries used by the Y * X * Z decomposition.
  float m02 = 2.0f * (q.x * q.z + q.w * q.y);
  float m12 = 2.0f * (q.y * q.z - q.w * q.x);
  float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
  float m10 = 2.0f * (q.x * q.y + q.w * q.z);
  float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
  float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
  float m20 = 2.0f * (q.x * q.z - q.w * q.y);
  // For this order -m12 is the sine of the pitch; the clamp keeps rounding from making asin return
  // NaN.
  float sx = Mathf::Clamp(-m12, -1.0f, 1.0f);
  float ex, ey, ez;
  // Close to a pitch of 90 degrees its cosine goes to 0, and with it both arguments of each atan2
  // here, leaving only rounding noise to read yaw and roll from.
  if (std::fabs(sx) < 0.9999995f) {
    ex = std::asin(sx);
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    // Looking straight up or down: yaw and roll share an axis, so put it all in yaw.
    ex = sx > 0 ? Mathf::PI * 0.5f : -Mathf::PI * 0.5f;
    ey = std::atan2(-m20, m00);
    ez = 0.0f;
  }
  return {WrapDegrees(ex * Mathf::Rad2Deg), WrapDegrees(ey * Mathf::Rad2Deg), WrapDegrees(ez * Mathf::Rad2Deg)};
}

// The angle runs from 0 to 360 and is not folded to the shorter way, so q and -q, the same
// rotation, report different angle and axis pairs.
void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
  Quaternion q = Normalize(*this);
  float w = Mathf::Clamp(q.w, -1.0f, 1.0f);
  angle = 2.0f * std::acos(w) * Mathf::Rad2Deg;
  float s = std::sqrt(1.0f - w * w);
  // s is the sine of the half angle. Near 0 the rotation is none or a full turn, and its axis
  // cannot be recovered, so right stands in.
  if (s < 1e-6f) axis = Vector3::right;
  else axis = Vector3(q.x / s, q.y / s, q.z / s);
}

// The axis may have any length, since it is normalised first; a zero axis gives identity. A
// quaternion holds the half angle: 90 degrees about (0, 1, 0) gives (0, 0.707, 0, 0.707).
Quaternion Quaternion::AngleAxis(float angle, Vector3 axis) {
  Vector3 n = axis.normalized();
  if (n.sqrMagnitude() == 0.0f) return identity;
  float h = angle * Mathf::Deg2Rad * 0.5f;
  float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

namespace {
// Quaternion of the rotation whose columns are the orthonormal basis (x, y, z).
Quaternion FromBasis(Vector3 x, Vector3 y, Vector3 z) {
  float m00 = x.x, m01 = y.x, m02 = z.x;
  float m10 = x.y, m11 = y.y, m12 = z.y;
  float m20 = x.z, m21 = y.z, m22 = z.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  // Each branch solves first for a component known to be large, so s is never near zero. A half
  // turn about x has diagonal 1, -1, -1 and w = 0, which would spoil the first formula; the second
  // gives s = 4 and x = 1.
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return Quaternion::Normalize(q);
}
}  // namespace

// Builds a basis with z along forward, x from upwards cross z, and y completing it. upwards is
// only a hint and need not be perpendicular to forward. A zero forward gives identity.
Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards) {
  Vector3 z = forward.normalized();
  if (z.sqrMagnitude() == 0.0f) return identity;
  Vector3 x = Vector3::Cross(upwards, z);
  // When upwards is zero or parallel to forward it cannot fix the roll, so the shortest turn from
  // +z to the direction is used.
  if (x.sqrMagnitude() < 1e-12f) return FromToRotation(Vector3::forward, z);
  x = x.normalized();
  // z and x are perpendicular unit vectors, so y has unit length without normalising.
  Vector3 y = Vector3::Cross(z, x);
  return FromBasis(x, y, z);
}

Quaternion Quaternion::FromToRotation(Vector3 fromDirection, Vector3 toDirection) {
  Vector3 f = fromDirection.normalized(), t = toDirection.normalized();
  if (f.sqrMagnitude() == 0.0f || t.sqrMagnitude() == 0.0f) return identity;
  float d = Vector3::Dot(f, t);
  if (d >= 1.0f - 1e-6f) return identity;
  // For opposite directions both the cross product and 1 + d vanish, so the general formula has
  // nothing to normalise. A half turn about a perpendicular axis, with w = 0, does the job.
  if (d <= -1.0f + 1e-6f) {
    Vector3 axis = AnyPerpendicular(f);
    return {axis.x, axis.y, axis.z, 0.0f};
  }
  Vector3 c = Vector3::Cross(f, t);
  // Normalising (cross, 1 + dot) yields the half-angle quaternion without trigonometry. At 90
  // degrees the cross product has length 1 and w is 1, which normalise to 0.707 each.
  return Normalize({c.x, c.y, c.z, 1.0f + d});
}

// Dividing by the squared length makes this the true inverse for non-unit quaternions as well; for
// a unit one it just negates x, y and z.
Quaternion Quaternion::Inverse(Quaternion q) {
  float n = Dot(q, q);
  if (n < Mathf::Epsilon) return identity;
  return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  float cosTheta = Dot(a, b);
  // Take the short way round.
  if (cosTheta < 0.0f) {
    // q and -q are the same rotation, so negating b changes the path and not the destination.
    b = {-b.x, -b.y, -b.z, -b.w};
    cosTheta = -cosTheta;
  }
  float wa, wb;
  // Near-equal rotations would divide by a sine close to 0. Over so small an arc linear weights
  // are nearly exact, and the final Normalize restores unit length.
  if (cosTheta > 0.9995f) {
    wa = 1.0f - t;
    wb = t;
  } else {
    float theta = std::acos(Mathf::Min(cosTheta, 1.0f));
    float sinTheta = std::sin(theta);
    wa = std::sin((1.0f - t) * theta) / sinTheta;
    wb = std::sin(t * theta) / sinTheta;
  }
  return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

// Cheaper than SlerpUnclamped and on the same short path, but the turning speed is not constant:
// it runs faster in the middle of a wide arc.
Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
  if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
  float u = 1.0f - t;
  return Normalize({a.x * u + b.x * t, a.y * u + b.y * t, a.z * u + b.z * t, a.w * u + b.w * t});
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
  float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  // Turns the step into a fraction of the arc: 30 of 90 degrees is t = 1/3. Only the upper end is
  // capped, so a negative step turns away from to. The zero test above protects the division.
  return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

// ---- Matrix4x4 ----------------------------------------------------------------------------------

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  // With column vectors, a * b applies b first and then a.
  Matrix4x4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col)
      r(row, col) = a(row, 0) * b(0, col) + a(row, 1) * b(1, col) + a(row, 2) * b(2, col) + a(row, 3) * b(3, col);
  return r;
}

Vector4 operator*(const Matrix4x4& m, Vector4 v) {
  return {m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w, m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w,
          m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w, m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w};
}

// Exact comparison without tolerance: a matrix that should be identity but carries rounding error
// is not equal to it, and one holding NaN does not equal even itself. isIdentity inherits this.
bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
  for (int i = 0; i < 16; ++i)
    if (a.data()[i] != b.data()[i]) return false;
  return true;
}

namespace {

// The 2x2 minors of the top two rows (s) and the bottom two rows (c), which both the determinant
// and the inverse are built from.
struct Minors {
  // The numbering follows the column pairs 01, 02, 03, 12, 13, 23 in both sets. Pair i and pair 5
  // - i therefore use complementary columns, which is why s0 meets c5 in the determinant.
  float s0, s1, s2, s3, s4, s5;
  float c0, c1, c2, c3, c4, c5;

  explicit Minors(const Matrix4x4& m)
      : s0(m(0, 0) * m(1, 1) - m(1, 0) * m(0, 1)),
        s1(m(0, 0) * m(1, 2) - m(1, 0) * m(0, 2)),
        s2(m(0, 0) * m(1, 3) - m(1, 0) * m(0, 3)),
        s3(m(0, 1) * m(1, 2) - m(1, 1) * m(0, 2)),
        s4(m(0, 1) * m(1, 3) - m(1, 1) * m(0, 3)),
        s5(m(0, 2) * m(1, 3) - m(1, 2) * m(0, 3)),
        c0(m(2, 0) * m(3, 1) - m(3, 0) * m(2, 1)),
        c1(m(2, 0) * m(3, 2) - m(3, 0) * m(2, 2)),
        c2(m(2, 0) * m(3, 3) - m(3, 0) * m(2, 3)),
        c3(m(2, 1) * m(3, 2) - m(3, 1) * m(2, 2)),
        c4(m(2, 1) * m(3, 3) - m(3, 1) * m(2, 3)),
        c5(m(2, 2) * m(3, 3) - m(3, 2) * m(2, 3)) {}

  float Determinant() const { return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0; }
};

}  // namespace

float Matrix4x4::determinant() const { return Minors(*this).Determinant(); }

Matrix4x4 Matrix4x4::inverse() const {
  const Matrix4x4& m = *this;
  const Minors k(m);
  float det = k.Determinant();
  // A singular matrix, or one whose determinant overflows, returns the zero matrix. Callers can
  // test for that; points sent through it do not stay where they were.
  if (det == 0.0f || !std::isfinite(det)) return zero;
  float inv = 1.0f / det;
  Matrix4x4 r;
  // The adjugate times 1 / det. The cofactor of a top-row entry needs both bottom rows, so result
  // columns 0 and 1 use the c minors, and columns 2 and 3 use the s minors. For a diagonal of 2,
  // 1, 1, 1 the determinant is 2 and this entry is 0.5.
  r(0, 0) = (m(1, 1) * k.c5 - m(1, 2) * k.c4 + m(1, 3) * k.c3) * inv;
  r(0, 1) = (-m(0, 1) * k.c5 + m(0, 2) * k.c4 - m(0, 3) * k.c3) * inv;
  r(0, 2) = (m(3, 1) * k.s5 - m(3, 2) * k.s4 + m(3, 3) * k.s3) * inv;
  r(0, 3) = (-m(2, 1) * k.s5 + m(2, 2) * k.s4 - m(2, 3) * k.s3) * inv;
  r(1, 0) = (-m(1, 0) * k.c5 + m(1, 2) * k.c2 - m(1, 3) * k.c1) * inv;
  r(1, 1) = (m(0, 0) * k.c5 - m(0, 2) * k.c2 + m(0, 3) * k.c1) * inv;
  r(1, 2) = (-m(3, 0) * k.s5 + m(3, 2) * k.s2 - m(3, 3) * k.s1) * inv;
  r(1, 3) = (m(2, 0) * k.s5 - m(2, 2) * k.s2 + m(2, 3) * k.s1) * inv;
  r(2, 0) = (m(1, 0) * k.c4 - m(1, 1) * k.c2 + m(1, 3) * k.c0) * inv;
  r(2, 1) = (-m(0, 0) * k.c4 + m(0, 1) * k.c2 - m(0, 3) * k.c0) * inv;
  r(2, 2) = (m(3, 0) * k.s4 - m(3, 1) * k.s2 + m(3, 3) * k.s0) * inv;
  r(2, 3) = (-m(2, 0) * k.s4 + m(2, 1) * k.s2 - m(2, 3) * k.s0) * inv;
  r(3, 0) = (-m(1, 0) * k.c3 + m(1, 1) * k.c1 - m(1, 2) * k.c0) * inv;
  r(3, 1) = (m(0, 0) * k.c3 - m(0, 1) * k.c1 + m(0, 2) * k.c0) * inv;
  r(3, 2) = (-m(3, 0) * k.s3 + m(3, 1) * k.s1 - m(3, 2) * k.s0) * inv;
  r(3, 3) = (m(2, 0) * k.s3 - m(2, 1) * k.s1 + m(2, 2) * k.s0) * inv;
  return r;
}

Matrix4x4 Matrix4x4::transpose() const {
  Matrix4x4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r(i, j) = (*this)(j, i);
  return r;
}

bool Matrix4x4::isIdentity() const { return *this == identity; }

// Takes the lengths of the three basis columns, so the sign is lost: an axis scaled by -2 reports
// 2.
Vector3 Matrix4x4::lossyScale() const {
  return {Vector3(m00, m10, m20).magnitude(), Vector3(m01, m11, m21).magnitude(), Vector3(m02, m12, m22).magnitude()};
}

Quaternion Matrix4x4::rotation() const {
  Vector3 x = Vector3(m00, m10, m20).normalized();
  Vector3 y = Vector3(m01, m11, m21).normalized();
  Vector3 z = Vector3(m02, m12, m22).normalized();
  // An axis scaled to zero has no direction left, so the rotation cannot be rebuilt.
  if (x.sqrMagnitude() == 0.0f || y.sqrMagnitude() == 0.0f || z.sqrMagnitude() == 0.0f) return Quaternion::identity;
  return FromBasis(x, y, z);
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  float x = m00 * p.x + m01 * p.y + m02 * p.z + m03;
  float y = m10 * p.x + m11 * p.y + m12 * p.z + m13;
  float z = m20 * p.x + m21 * p.y + m22 * p.z + m23;
  float w = m30 * p.x + m31 * p.y + m32 * p.z + m33;
  // The perspective divide. For a matrix whose last row is 0, 0, 0, 1, w is 1 and this changes
  // nothing.
  w = 1.0f / w;
  return {x * w, y * w, z * w};
}

Matrix4x4 Matrix4x4::Translate(Vector3 t) {
  Matrix4x4 m = identity;
  m.m03 = t.x;
  m.m13 = t.y;
  m.m23 = t.z;
  return m;
}

// Expects a unit quaternion and does not normalise it; any other length would mix scale into the
// matrix. The doubled components spare repeated multiplications.
Matrix4x4 Matrix4x4::Rotate(Quaternion q) {
  float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
  float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
  float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
  float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
  Matrix4x4 m = identity;
  m.m00 = 1.0f - (yy + zz);
  m.m10 = xy + wz;
  m.m20 = xz - wy;
  m.m01 = xy - wz;
  m.m11 = 1.0f - (xx + zz);
  m.m21 = yz + wx;
  m.m02 = xz + wy;
  m.m12 = yz - wx;
  m.m22 = 1.0f - (xx + yy);
  return m;
}

Matrix4x4 Matrix4x4::Scale(Vector3 s) {
  Matrix4x4 m = identity;
  m.m00 = s.x;
  m.m11 = s.y;
  m.m22 = s.z;
  return m;
}

// Equals Translate * Rotate * Scale without the matrix products: scaling the rotation's columns
// applies scale first. With scale (2, 1, 1), 90 degrees about z and translation (5, 0, 0), the
// point (1, 0, 0) goes to (2, 0, 0), then (0, 2, 0), then (5, 2, 0).
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion r, Vector3 s) {
  Matrix4x4 m = Rotate(r);
  m.m00 *= s.x;
  m.m10 *= s.x;
  m.m20 *= s.x;
  m.m01 *= s.y;
  m.m11 *= s.y;
  m.m21 *= s.y;
  m.m02 *= s.z;
  m.m12 *= s.z;
  m.m22 *= s.z;
  m.m03 = t.x;
  m.m13 = t.y;
  m.m23 = t.z;
  return m;
}

// fov is the vertical angle in degrees. The view looks down -z, and after the divide by w depth
// runs from -1 at zNear to 1 at zFar. aspect is width over height; zNear and zFar must differ.
Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar) {
  float f = 1.0f / std::tan(fov * Mathf::Deg2Rad * 0.5f);
  // Does not start from identity, whose m33 of 1 would be added to w, which has to be -z alone.
  Matrix4x4 m;
  m.m00 = f / aspect;
  m.m11 = f;
  m.m22 = (zFar + zNear) / (zNear - zFar);
  m.m23 = 2.0f * zFar * zNear / (zNear - zFar);
  m.m32 = -1.0f;
  return m;
}

// Maps the box to -1..1 on each axis, looking down -z. With left 0 and right 800, x = 0 lands on
// -1 and x = 800 on 1. Opposite sides must differ.
Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
  Matrix4x4 m = identity;
  m.m00 = 2.0f / (right - left);
  m.m11 = 2.0f / (top - bottom);
  m.m22 = -2.0f / (zFar - zNear);
  m.m03 = -(right + left) / (right - left);
  m.m13 = -(top + bottom) / (top - bottom);
  m.m23 = -(zFar + zNear) / (zFar - zNear);
  return m;
}

// Places an object at from with its +z pointing at to. It is a local-to-world matrix, not its
// inverse. When the two points coincide the rotation is identity.
Matrix4x4 Matrix4x4::LookAt(Vector3 from, Vector3 to, Vector3 up) {
  return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one);
}

// ---- Ray, Plane, Bounds, Rect -------------------------------------------------------------------

bool Plane::Raycast(const Ray& ray, float& enter) const {
  // The plane is the set of points where dot(normal, p) + distance is 0. From (0, 5, 0) looking
  // down at the plane y = 0, vdot is -1 and ndot is -5, so enter is 5.
  float vdot = Vector3::Dot(ray.direction, normal);
  float ndot = -Vector3::Dot(ray.origin, normal) - distance;
  if (std::fabs(vdot) < 1e-6f) {
    enter = 0.0f;
    return false;
  }
  enter = ndot / vdot;
  // enter is written even on false: 0 for a parallel ray, negative when the plane lies behind the
  // origin. An origin exactly on the plane counts as no hit.
  return enter > 0.0f;
}

bool Bounds::Contains(Vector3 p) const {
  Vector3 mn = min(), mx = max();
  // Both ends are inclusive, unlike Rect::Contains, which leaves out the upper edges.
  return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
}

bool Bounds::Intersects(const Bounds& o) const {
  Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
  // Boxes that only touch at a face, edge or corner count as intersecting.
  return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

Vector3 Bounds::ClosestPoint(Vector3 p) const {
  Vector3 mn = min(), mx = max();
  return {Mathf::Clamp(p.x, mn.x, mx.x), Mathf::Clamp(p.y, mn.y, mx.y), Mathf::Clamp(p.z, mn.z, mx.z)};
}

// Clips the ray against one pair of faces per axis and keeps the overlap of the intervals. For a
// box from -1 to 1 and a ray from (-5, 0, 0) along +x, the x axis gives 4 to 6, so distance is 4.
bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
  Vector3 mn = min(), mx = max();
  // Starting tmin at 0 rejects boxes wholly behind the origin and makes an origin inside the box
  // report distance 0.
  float tmin = 0.0f, tmax = Mathf::Infinity;
  for (int i = 0; i < 3; ++i) {
    float o = ray.origin[i], d = ray.direction[i];
    if (std::fabs(d) < 1e-12f) {
      // A ray parallel to these faces never crosses them: it misses if it starts outside and is
      // otherwise not limited by this axis.
      if (o < mn[i] || o > mx[i]) {
        distance = 0.0f;
        return false;
      }
      continue;
    }
    float t1 = (mn[i] - o) / d, t2 = (mx[i] - o) / d;
    // A negative direction meets the upper face first, so the two crossings are put in order.
    if (t1 > t2) std::swap(t1, t2);
    tmin = Mathf::Max(tmin, t1);
    tmax = Mathf::Min(tmax, t2);
    if (tmin > tmax) {
      distance = 0.0f;
      return false;
    }
  }
  distance = tmin;
  return true;
}

bool Rect::Contains(Vector2 p) const {
  // Sorting the edges lets a rect with negative width or height work. The lower edges are inside
  // and the upper ones outside, so of two rects side by side only one claims a point on the shared
  // edge.
  float x0 = Mathf::Min(xMin(), xMax()), x1 = Mathf::Max(xMin(), xMax());
  float y0 = Mathf::Min(yMin(), yMax()), y1 = Mathf::Max(yMin(), yMax());
  return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1;
}

bool Rect::Overlaps(const Rect& o) const {
  float ax0 = Mathf::Min(xMin(), xMax()), ax1 = Mathf::Max(xMin(), xMax());
  float ay0 = Mathf::Min(yMin(), yMax()), ay1 = Mathf::Max(yMin(), yMax());
  float bx0 = Mathf::Min(o.xMin(), o.xMax()), bx1 = Mathf::Max(o.xMin(), o.xMax());
  float by0 = Mathf::Min(o.yMin(), o.yMax()), by1 = Mathf::Max(o.yMin(), o.yMax());
  // Strict comparisons: rects that share only an edge do not overlap, in contrast to
  // Bounds::Intersects.
  return bx1 > ax0 && bx0 < ax1 && by1 > ay0 && by0 < ay1;
}

// ---- Colours ------------------------------------------------------------------------------------

namespace {
// The sRGB decoding curve, with its straight segment near black; 0.5 becomes about 0.214. Negative
// input stays on the straight segment, so pow never sees a negative base, and values above 1 are
// not clamped.
float ToLinear(float c) {
  if (c <= 0.04045f) return c / 12.92f;
  return std::pow((c + 0.055f) / 1.055f, 2.4f);
}
// Inverse of ToLinear. The thresholds correspond, as 0.04045 / 12.92 is about 0.0031308, so they
// must change together.
float ToGamma(float c) {
  if (c <= 0.0031308f) return c * 12.92f;
  return 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}
uint8_t ToByte(float c) { return static_cast<uint8_t>(Mathf::RoundToInt(Mathf::Clamp01(c) * 255.0f)); }
}  // namespace

Color Color::linear() const { return {ToLinear(r), ToLinear(g), ToLinear(b), a}; }
Color Color::gamma() const { return {ToGamma(r), ToGamma(g), ToGamma(b), a}; }

// A NaN channel clamps through as NaN; RoundToInt then gives INT_MIN, whose low byte is 0.
Color32::Color32(Color c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

Color32 Color32::Lerp(Color32 a, Color32 b, float t) {
  t = Mathf::Clamp01(t);
  auto ch = [t](uint8_t x, uint8_t y) {
    // The bytes promote to int before the subtraction, so a falling channel works: 200 to 100 at
    // 0.25 gives 200 - 25 = 175.
    return static_cast<uint8_t>(ToInt(static_cast<float>(x) + static_cast<float>(y - x) * t));
  };
  return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

Color HSVToRGB(float h, float s, float v, bool hdr) {
  auto clampUnlessHdr = [hdr](Color c) {
    if (!hdr) {
      c.r = Mathf::Clamp01(c.r);
      c.g = Mathf::Clamp01(c.g);
      c.b = Mathf::Clamp01(c.b);
    }
    return c;
  };
  Color c(v, v, v, 1.0f);
  if (s == 0.0f) return clampUnlessHdr(c);
  if (v == 0.0f) return Color(0, 0, 0, 1);
  // Hue outside [0, 1] wraps round the colour wheel; a non-finite hue counts as red.
  if (!std::isfinite(h)) h = 0.0f;
  if (h < 0.0f || h > 1.0f) {
    h = Mathf::Repeat(h, 1.0f);
    if (h >= 1.0f) h = 0.0f;
  }
  // Splits the wheel into six sectors, with f the position inside one. p is the lowest channel, q
  // falls and t rises across the sector. Hue 0.25 at full saturation and value gives hh = 1.5,
  // sector 1 and q = 0.5, so (0.5, 1, 0).
  float hh = h * 6.0f;
  int hi = Mathf::FloorToInt(hh);
  float f = hh - static_cast<float>(hi);
  float p = v * (1.0f - s);
  float q = v * (1.0f - s * f);
  float t = v * (1.0f - s * (1.0f - f));
  switch (hi) {
    case 0: c = {v, t, p}; break;
    case 1: c = {q, v, p}; break;
    case 2: c = {p, v, t}; break;
    case 3: c = {p, q, v}; break;
    case 4: c = {t, p, v}; break;
    case 5: c = {v, p, q}; break;
    // Hue exactly 1 is not wrapped above and arrives here as sector 6 with f = 0, giving the same
    // red as hue 0.
    default: c = {v, t, p}; break;
  }
  return clampUnlessHdr(c);
}

void RGBToHSV(Color rgb, float& h, float& s, float& v) {
  float mx = rgb.maxColorComponent();
  float mn = Mathf::Min(Mathf::Min(rgb.r, rgb.g), rgb.b);
  float d = mx - mn;
  v = mx;
  // Greys and black have no hue; returning here also prevents the divisions by d and mx.
  if (mx <= 0.0f || d <= 0.0f) {
    h = 0.0f;
    s = 0.0f;
    return;
  }
  s = d / mx;
  float hh;
  // The largest channel picks a third of the wheel and the other two give the offset in it. (0.5,
  // 1, 0) has green largest: 2 + (0 - 0.5) / 1 = 1.5, then 1.5 / 6 = 0.25.
  if (rgb.r >= mx) hh = (rgb.g - rgb.b) / d;
  else if (rgb.g >= mx) hh = 2.0f + (rgb.b - rgb.r) / d;
  else hh = 4.0f + (rgb.r - rgb.g) / d;
  hh /= 6.0f;
  // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.083, which wraps to 0.917.
  if (hh < 0.0f) hh += 1.0f;
  h = hh;
}

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct NamedColor {
  std::string_view name;
  uint32_t rgba;
};
// Names must be stored in lower case, since ParseHtmlColor folds only its input. The values hold
// red in the top byte and alpha in the lowest, as FromRgba unpacks them.
constexpr NamedColor kNamedColors[] = {
    {"red", 0xff0000ff},     {"cyan", 0x00ffffff},   {"blue", 0x0000ffff},      {"darkblue", 0x0000a0ff},
    {"lightblue", 0xadd8e6ff}, {"purple", 0x800080ff}, {"yellow", 0xffff00ff},   {"lime", 0x00ff00ff},
    {"fuchsia", 0xff00ffff}, {"white", 0xffffffff},  {"silver", 0xc0c0c0ff},    {"grey", 0x808080ff},
    {"gray", 0x808080ff},    {"black", 0x000000ff},  {"orange", 0xffa500ff},    {"brown", 0xa52a2aff},
    {"maroon", 0x800000ff},  {"green", 0x008000ff},  {"olive", 0x808000ff},     {"navy", 0x000080ff},
    {"teal", 0x008080ff},    {"aqua", 0x00ffffff},   {"magenta", 0xff00ffff},
};

Color FromRgba(uint32_t v) {
  return Color32(static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                 static_cast<uint8_t>(v));
}
}  // namespace

// Accepts a colour name in any ASCII case, or # followed by 3, 4, 6 or 8 hex digits. Anything
// else, including surrounding spaces or hex digits without the #, gives nullopt.
std::optional<Color> ParseHtmlColor(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text[0] != '#') {
    for (const auto& nc : kNamedColors) {
      if (nc.name.size() != text.size()) continue;
      bool same = true;
      for (std::size_t i = 0; i < text.size() && same; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        same = c == nc.name[i];
      }
      if (same) return FromRgba(nc.rgba);
    }
    return std::nullopt;
  }
  std::string_view hex = text.substr(1);
  // Checking all digits first means the -1 that HexDigit returns for a bad character never reaches
  // the shifts below.
  for (char c : hex)
    if (HexDigit(c) < 0) return std::nullopt;
  uint32_t v = 0;
  if (hex.size() == 3 || hex.size() == 4) {
    // Multiplying by 17 doubles the digit, as 8 * 17 = 136 = 0x88. So #f80 becomes ff 88 00, and
    // the next line appends an opaque alpha.
    for (char c : hex) v = (v << 8) | static_cast<uint32_t>(HexDigit(c) * 17);
    if (hex.size() == 3) v = (v << 8) | 0xff;
  } else if (hex.size() == 6 || hex.size() == 8) {
    for (char c : hex) v = (v << 4) | static_cast<uint32_t>(HexDigit(c));
    if (hex.size() == 6) v = (v << 8) | 0xff;
  } else {
    return std::nullopt;
  }
  return FromRgba(v);
}

namespace {
void AppendHex(std::string& out, uint8_t b) {
  const char* digits = "0123456789ABCDEF";
  out += digits[b >> 4];
  out += digits[b & 15];
}
}  // namespace

// Six upper-case digits without a leading #. ParseHtmlColor needs the #, so add it before parsing
// the text back. Channels are clamped to 0..1 by the Color32 conversion.
std::string ToHtmlStringRGB(Color c) {
  Color32 k(c);
  std::string out;
  AppendHex(out, k.r);
  AppendHex(out, k.g);
  AppendHex(out, k.b);
  return out;
}

std::string ToHtmlStringRGBA(Color c) {
  Color32 k(c);
  std::string out = ToHtmlStringRGB(c);
  AppendHex(out, k.a);
  return out;
}

// ---- Splines -----------------------------------------------------------------------------------

namespace {
// The four weights sum to 1; at u = 0.5 they are 1/8, 3/8, 3/8 and 1/8. The curve starts at p0 and
// ends at p3 but in general only leans towards p1 and p2.
Vector3 BezierPoint(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float u) {
  float v = 1.0f - u;
  return p0 * (v * v * v) + p1 * (3.0f * v * v * u) + p2 * (3.0f * v * u * u) + p3 * (u * u * u);
}
// The derivative is taken with respect to the curve's own u, so its length is neither a unit nor a
// speed along the whole spline.
Vector3 BezierDerivative(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float u) {
  float v = 1.0f - u;
  return (p1 - p0) * (3.0f * v * v) + (p2 - p1) * (6.0f * v * u) + (p3 - p2) * (3.0f * u * u);
}
}  // namespace

Spline Spline::ThroughPoints(const std::vector<Vector3>& points, bool closed) {
  std::vector<BezierKnot> knots(points.size());
  int n = static_cast<int>(points.size());
  for (int i = 0; i < n; ++i) {
    Vector3 prev, next;
    if (closed) {
      // Adding n before the modulo keeps the index from being negative at the first point.
      prev = points[static_cast<size_t>((i - 1 + n) % n)];
      next = points[static_cast<size_t>((i + 1) % n)];
    } else {
      prev = points[static_cast<size_t>(i > 0 ? i - 1 : i)];
      next = points[static_cast<size_t>(i + 1 < n ? i + 1 : i)];
    }
    // Catmull-Rom as Bezier: control points a sixth of the neighbour chord away (a third at the
    // open ends, where the chord spans one step only).
    float f = (!closed && (i == 0 || i == n - 1)) ? 1.0f / 3.0f : 1.0f / 6.0f;
    // For open points at x = 0, 3 and 6 the ends give 3 / 3 = 1 and the middle 6 / 6 = 1, so
    // evenly spaced points get equal handles.
    Vector3 tangent = (next - prev) * f;
    BezierKnot& k = knots[static_cast<size_t>(i)];
    k.position = points[static_cast<size_t>(i)];
    k.tangentOut = tangent;
    k.tangentIn = -tangent;
    // With world up as the hint the knots do not roll along the path. Coincident neighbours give a
    // zero tangent, for which LookRotation returns identity.
    k.rotation = Quaternion::LookRotation(tangent, Vector3::up);
  }
  return Spline(std::move(knots), closed);
}

int Spline::CurveCount() const {
  int n = static_cast<int>(knots_.size());
  // One knot makes no curve, even when closed. A closed spline has one extra curve, from the last
  // knot back to the first.
  if (n < 2) return 0;
  return closed_ ? n : n - 1;
}

// curve must lie in 0 to CurveCount() - 1. Tangents are offsets from their knot and are not turned
// by its rotation. The modulo joins the last curve of a closed spline to knot 0.
void Spline::ControlPoints(int curve, Vector3& p0, Vector3& p1, Vector3& p2, Vector3& p3) const {
  const BezierKnot& a = knots_[static_cast<size_t>(curve)];
  const BezierKnot& b = knots_[static_cast<size_t>((curve + 1) % static_cast<int>(knots_.size()))];
  p0 = a.position;
  p1 = a.position + a.tangentOut;
  p2 = b.position + b.tangentIn;
  p3 = b.position;
}

// Replaces the knots and measures the curves again. Locate reads these tables, so knots_ must not
// be altered without rebuilding them.
void Spline::SetKnots(std::vector<BezierKnot> knots, bool closed) {
  knots_ = std::move(knots);
  closed_ = closed;
  int curves = CurveCount();
  cumulative_.assign(static_cast<size_t>(curves * (kSamples + 1)), 0.0f);
  curveStart_.assign(static_cast<size_t>(curves), 0.0f);
  length_ = 0;
  for (int c = 0; c < curves; ++c) {
    Vector3 p0, p1, p2, p3;
    ControlPoints(c, p0, p1, p2, p3);
    curveStart_[static_cast<size_t>(c)] = length_;
    // Each curve owns kSamples + 1 entries: the length covered since its own start, with entry 0
    // left at 0 by the assign above.
    float* cum = &cumulative_[static_cast<size_t>(c * (kSamples + 1))];
    Vector3 prev = p0;
    float run = 0;
    for (int k = 1; k <= kSamples; ++k) {
      // Each chord is split in four for the running length; 128 chords per curve keep a quarter
      // circle within 0.01% of its true length.
      for (int q = 1; q <= 4; ++q) {
        float u = (static_cast<float>(k - 1) + static_cast<float>(q) / 4.0f) / kSamples;
        Vector3 p = BezierPoint(p0, p1, p2, p3, u);
        run += Vector3::Distance(prev, p);
        prev = p;
      }
      cum[k] = run;
    }
    length_ += run;
  }
}

// Turns t, a fraction of total length, into a curve and its parameter u, so equal steps of t cover
// about equal distances. With curves of length 10 and 30, t = 0.5 is distance 20, which is 10 into
// the second. Needs at least one curve; Evaluate checks that first.
void Spline::Locate(float t, int& curve, float& u) const {
  int curves = CurveCount();
  t = Mathf::Clamp01(t);
  // Clamp01 lets NaN through, and it would otherwise carry on into u.
  if (std::isnan(t)) t = 0.0f;
  if (length_ <= 0.0f) {
    // Degenerate (all knots on one point): spread t evenly over the curves.
    float x = t * static_cast<float>(curves);
    // At t = 1 x equals the curve count, so the Min keeps the last curve and leaves u = 1.
    curve = Mathf::Min(Mathf::FloorToInt(x), curves - 1);
    u = x - static_cast<float>(curve);
    return;
  }
  float d = t * length_;
  // The last curve is the default because the loop tests only the starts of later curves; at t = 1
  // no start lies beyond d.
  curve = curves - 1;
  for (int c = 0; c + 1 < curves; ++c)
    if (d < curveStart_[static_cast<size_t>(c + 1)]) {
      curve = c;
      break;
    }
  float local = d - curveStart_[static_cast<size_t>(curve)];
  const float* cum = &cumulative_[static_cast<size_t>(curve * (kSamples + 1))];
  // Finds the sample interval holding the distance. The bound keeps k + 1 inside this curve's
  // entries even if rounding puts local past the end.
  int k = 0;
  while (k < kSamples - 1 && cum[k + 1] < local) ++k;
  float seg = cum[k + 1] - cum[k];
  // Interpolates inside the interval; one without length, where points coincide, uses its start
  // instead of dividing by zero.
  float frac = seg > 0.0f ? Mathf::Clamp01((local - cum[k]) / seg) : 0.0f;
  u = (static_cast<float>(k) + frac) / kSamples;
}

// Computes tangent and up as well and drops them, as the two functions below do with their unused
// parts. Code that needs more than one should call Evaluate once.
Vector3 Spline::EvaluatePosition(float t) const {
  Vector3 p, tan, up;
  Evaluate(t, p, tan, up);
  return p;
}

Vector3 Spline::EvaluateTangent(float t) const {
  Vector3 p, tan, up;
  Evaluate(t, p, tan, up);
  return tan;
}

Vector3 Spline::EvaluateUpVector(float t) const {
  Vector3 p, tan, up;
  Evaluate(t, p, tan, up);
  return up;
}

void Spline::Evaluate(float t, Vector3& position, Vector3& tangent, Vector3& up) const {
  if (knots_.empty()) {
    position = tangent = Vector3::zero;
    up = Vector3::up;
    return;
  }
  // A single knot still has a place and an orientation, but no direction of travel.
  if (CurveCount() == 0) {
    position = knots_[0].position;
    tangent = Vector3::zero;
    up = knots_[0].rotation * Vector3::up;
    return;
  }
  int curve;
  float u;
  Locate(t, curve, u);
  Vector3 p0, p1, p2, p3;
  ControlPoints(curve, p0, p1, p2, p3);
  position = BezierPoint(p0, p1, p2, p3, u);
  tangent = BezierDerivative(p0, p1, p2, p3, u);
  const BezierKnot& a = knots_[static_cast<size_t>(curve)];
  const BezierKnot& b = knots_[static_cast<size_t>((curve + 1) % static_cast<int>(knots_.size()))];
  // The knots' rotations are blended by u, so the up vector turns gradually from one knot to the
  // next.
  Vector3 rawUp = Quaternion::Slerp(a.rotation, b.rotation, u) * Vector3::up;
  Vector3 dir = tangent.normalized();
  // Removing the component along the path makes up perpendicular to the tangent.
  Vector3 perp = (rawUp - dir * Vector3::Dot(rawUp, dir)).normalized();
  // perp is zero when the blended up runs along the path; the blended up is then used although it
  // is not perpendicular.
  up = perp == Vector3::zero ? rawUp.normalized() : perp;
}

// Positions take the full transform, while tangents are offsets and must not pick up the
// translation. The result is built as a new spline because scaling changes lengths, so this one's
// tables would not fit it.
Spline Spline::Transformed(const Matrix4x4& m) const {
  std::vector<BezierKnot> out = knots_;
  Quaternion r = m.rotation();
  for (BezierKnot& k : out) {
    k.position = m.MultiplyPoint3x4(k.position);
    k.tangentIn = m.MultiplyVector(k.tangentIn);
    k.tangentOut = m.MultiplyVector(k.tangentOut);
    k.rotation = r * k.rotation;
  }
  return Spline(std::move(out), closed_);
}

// ---- Display text -------------------------------------------------------------------------------

std::string ToDisplayString(const Vector2& v) { return Format("({0:F2}, {1:F2})", v.x, v.y); }
// Rounded for reading: 0.004 prints as 0.00, so the text cannot restore the value or prove two
// vectors equal.
std::string ToDisplayString(const Vector3& v) { return Format("({0:F2}, {1:F2}, {2:F2})", v.x, v.y, v.z); }
std::string ToDisplayString(const Vector4& v) {
  return Format("({0:F2}, {1:F2}, {2:F2}, {3:F2})", v.x, v.y, v.z, v.w);
}
std::string ToDisplayString(const Vector2Int& v) { return Format("({0}, {1})", v.x, v.y); }
std::string ToDisplayString(const Vector3Int& v) { return Format("({0}, {1}, {2})", v.x, v.y, v.z); }
// Prints the raw x, y, z, w components, not angles, with five decimals because they lie within -1
// to 1 for a unit quaternion.
std::string ToDisplayString(const Quaternion& q) {
  return Format("({0:F5}, {1:F5}, {2:F5}, {3:F5})", q.x, q.y, q.z, q.w);
}
// One row per line with tabs between the columns; the last row ends in a newline too.
std::string ToDisplayString(const Matrix4x4& m) {
  std::string out;
  for (int r = 0; r < 4; ++r)
    out += Format("{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n", m(r, 0), m(r, 1), m(r, 2), m(r, 3));
  return out;
}
// Prints the extents, which are half the size of the box on each axis.
std::string ToDisplayString(const Bounds& b) {
  return Format("Center: {0}, Extents: {1}", ToDisplayString(b.center), ToDisplayString(b.extents));
}
std::string ToDisplayString(const Rect& r) {
  return Format("(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})", r.x, r.y, r.width, r.height);
}
std::string ToDisplayString(const Color& c) {
  return Format("RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", c.r, c.g, c.b, c.a);
}
std::string ToDisplayString(const Color32& c) { return Format("RGBA({0}, {1}, {2}, {3})", c.r, c.g, c.b, c.a); }
std::string ToDisplayString(const Ray& r) {
  return Format("Origin: {0}, Dir: {1}", ToDisplayString(r.origin), ToDisplayString(r.direction));
}
std::string ToDisplayString(const Plane& p) {
  return Format("(normal:{0}, distance:{1:F2})", ToDisplayString(p.normal), p.distance);
}

}  // namespace engine
