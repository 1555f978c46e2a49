// World pose through the parent chain. Nothing is cached: hierarchies here are shallow, and a
// cache would have to be invalidated by every local write of every ancestor.
#include "engine/core/core.h"

namespace engine {

// Starts from the local matrix and multiplies each ancestor's matrix on the left, so the root's
// ends up leftmost and is applied to a point last.
Matrix4x4 Transform::localToWorldMatrix() const {
  Matrix4x4 m = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  for (const Transform* p = parent_; p; p = p->parent_)
    m = Matrix4x4::TRS(p->localPosition_, p->localRotation_, p->localScale_) * m;
  return m;
}

Vector3 Transform::position() const {
  if (!parent_) return localPosition_;
  // Only the parent's matrix is needed, since a transform's own rotation and scale don't move its
  // origin: local (1,0,0) under an unrotated parent at (5,0,0) with scale 2 gives (7,0,0).
  return parent_->localToWorldMatrix().MultiplyPoint3x4(localPosition_);
}

void Transform::SetPosition(Vector3 value) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(value) : value;
}

Quaternion Transform::rotation() const {
  Quaternion q = localRotation_;
  for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
  return q;
}

void Transform::SetRotation(Quaternion value) {
  localRotation_ = parent_ ? Quaternion::Inverse(parent_->rotation()) * value : value;
}

void Transform::SetPositionAndRotation(Vector3 position, Quaternion rotation) {
  // Both setters read only the parent chain, so neither call disturbs the other's result.
  SetRotation(rotation);
  SetPosition(position);
}

Vector3 Transform::lossyScale() const {
  if (!parent_) return localScale_;
  // Undo the world rotation; what remains on the diagonal is the scale (signed, skew dropped).
  Matrix4x4 m = Matrix4x4::Rotate(Quaternion::Inverse(rotation())) * localToWorldMatrix();
  return {m.m00, m.m11, m.m22};
}

void Transform::Translate(Vector3 translation, Space relativeTo) {
  // TransformDirection rotates without scaling, so the distance moved is in world units even under
  // a scaled parent.
  if (relativeTo == Space::Self) SetPosition(position() + TransformDirection(translation));
  else SetPosition(position() + translation);
}

void Transform::Rotate(Vector3 eulerDegrees, Space relativeTo) {
  Quaternion q = Quaternion::Euler(eulerDegrees);
  // Multiplying on the right turns about the transform's own axes; on the left, as below, about
  // the world's.
  if (relativeTo == Space::Self) localRotation_ = localRotation_ * q;
  else SetRotation(q * rotation());
}

void Transform::Rotate(Vector3 axis, float angleDegrees, Space relativeTo) {
  Quaternion q = Quaternion::AngleAxis(angleDegrees, axis);
  if (relativeTo == Space::Self) localRotation_ = localRotation_ * q;
  else SetRotation(q * rotation());
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float angleDegrees) {
  Quaternion q = Quaternion::AngleAxis(angleDegrees, axis);
  // Moves along the arc, then turns by the same angle, so the side facing the point keeps facing
  // it.
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
  Vector3 forward = worldPosition - position();
  // A target within about 1e-6 units gives no usable direction, so the current rotation stays.
  if (forward.sqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(forward, worldUp));
}

Vector3 Transform::TransformPoint(Vector3 point) const { return localToWorldMatrix().MultiplyPoint3x4(point); }
Vector3 Transform::InverseTransformPoint(Vector3 point) const {
  return worldToLocalMatrix().MultiplyPoint3x4(point);
}
// Ignores scale, so the length is kept, unlike TransformVector, which goes through the full
// matrix.
Vector3 Transform::TransformDirection(Vector3 direction) const { return rotation() * direction; }
Vector3 Transform::InverseTransformDirection(Vector3 direction) const {
  return Quaternion::Inverse(rotation()) * direction;
}
Vector3 Transform::TransformVector(Vector3 vector) const { return localToWorldMatrix().MultiplyVector(vector); }
Vector3 Transform::InverseTransformVector(Vector3 vector) const {
  return worldToLocalMatrix().MultiplyVector(vector);
}

}  // namespace engine
