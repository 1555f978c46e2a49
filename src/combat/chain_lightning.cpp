#include "combat/chain_lightning.h"

#include "core/pools/pool_components.h"

void ChainLightning::Declare(engine::TypeBuilder& t) {
  t.Method("DisableSelf", &ChainLightning::DisableSelf);
}

void ChainLightning::Set(const std::vector<engine::Vector3>& positions) {
  gameObject().SetActive(true);
  lineRenderer.positionCount = static_cast<int>(positions.size());
  std::vector<engine::Vector3>* points = nullptr;
  if (positions.size() > maxCachedPoints) {
    ownPositions = std::vector<engine::Vector3>(positions.size());
    points = &ownPositions;
  } else {
    points = &positionBuffers.try_emplace(positions.size(), positions.size()).first->second;
  }
  std::copy(positions.begin(), positions.end(), points->begin());
  lineRenderer.SetPositions(*points);
  CancelInvoke("DisableSelf");
  Invoke("DisableSelf", lifetime);
}

void ChainLightning::DisableSelf() {
  if (ReturnToPool* back = gameObject().GetComponent<ReturnToPool>())
    if (auto pool = back->pool.lock()) {
      pool->Release(engine::Handle<engine::GameObject>(&gameObject()));
      return;
    }
  gameObject().SetActive(false);
}

void ChainLightning::OnDisable() {
  CancelInvoke("DisableSelf");
}
