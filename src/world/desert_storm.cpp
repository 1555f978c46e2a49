#include "world/desert_storm.h"

#include "engine/render/render.h"

void DesertStorm::FadeIn() {
  gameObject().SetActive(true);
  isStorm = true;
  if (auto* ps = GetComponent<engine::ParticleSystem>()) ps->Play(true);
}

void DesertStorm::FadeOut() {
  isStorm = false;
  if (auto* ps = GetComponent<engine::ParticleSystem>()) ps->Stop(true);
}
