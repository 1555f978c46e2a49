/*
 * Turns a band given in fractions of the view into a quad placed in front of the main camera and
 * sized from its field of view. The draws share one material and pass their colour separately, so
 * bands of different colours can be queued together.
 */
#include "fx/screen_overlay.h"

#include <cmath>

#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"

namespace {

engine::Material* OverlayMaterial() {
  static engine::Handle<engine::Material> material;
  static bool hooked = false;
  // The reset hook is registered once and only clears the handle; the next draw then creates the
  // material again.
  if (!hooked) {
    hooked = true;
    engine::Engine::OnReset([] { material = nullptr; });
  }
  if (!material) {
    engine::Material* m = engine::Material::Create("Quillrun/UnlitTransparent");
    m->SetName("ScreenOverlay");
    m->SetRenderQueue(5000);
    material = m;
  }
  return material.get();
}

}  // namespace

void ScreenOverlay::DrawBand(float fromTop, float toTop, engine::Color color) {
  if (color.a <= 0 || toTop <= fromTop) return;
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  // Beyond the near plane, so the quad is not clipped. With a near plane of 0.3 and a 60 degree
  // view, d is 0.45 and the view there is about 0.52 high.
  const float d = camera->nearClipPlane * 1.5f;
  const float height = 2 * d * std::tan(camera->fieldOfView * 0.5f * engine::Mathf::Deg2Rad);
  const float width = height * camera->aspect();
  // Centre of the band in view space, then the quad (1 x 1, facing -Z) scaled over it.
  const float centreY = height * (0.5f - (fromTop + toTop) * 0.5f);
  // A band from 0 to 0.1 is a tenth of the height, centred 0.45 of it above the middle. The quad
  // is drawn slightly larger than this to overlap the edges.
  const float bandHeight = height * (toTop - fromTop);
  engine::Transform& t = camera->transform();
  const engine::Matrix4x4 model =
      t.localToWorldMatrix() * engine::Matrix4x4::TRS(engine::Vector3(0, centreY, d), engine::Quaternion::identity,
                                                      engine::Vector3(width * 1.02f, bandHeight * 1.01f, 1));
  engine::MaterialPropertyBlock block;
  block.SetColor("_Color", color);
  engine::Graphics::DrawMesh(engine::Mesh::GetPrimitive(engine::PrimitiveType::Quad), model, OverlayMaterial(), 0,
                             nullptr, 0, &block);
}
