/*
 * Appends one centred, unrotated quad per particle to the caller's list.
 */
#include "ui/framework/ui_particles.h"

void UiParticles::Populate(std::vector<engine::UiVertexQuad>& out) {
  const engine::ParticleSystem* ps = system.get();
  if (!ps) return;
  for (const engine::Particle& p : ps->particles()) {
    const float half = p.size * 0.5f;
    // Written as a negation so that a NaN size is skipped too.
    if (!(half > 0)) continue;
    engine::UiVertexQuad q;
    q.min = {p.position.x - half, p.position.y - half};
    q.max = {p.position.x + half, p.position.y + half};
    q.color = p.color;
    out.push_back(q);
  }
}
