#pragma once
// Hats and skins.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/unlockable_base.h"
#include "core/enums/character.h"
#include "core/enums/cosmetics.h"
#include "engine/math/math.h"

// Where a hat sits on one character's mesh.
struct HatOrientation {
  ECharacter character = ECharacter::Fox;
  EMeshForHat meshForHat = EMeshForHat::Default;
  engine::Vector3 pos;
  engine::Vector3 rot;
  engine::Vector3 scale{1, 1, 1};
};

class HatData : public UnlockableBase {
 public:
  EHat eHat = EHat::None;
  std::string icon;
  std::shared_ptr<MyAchievement> unlockRequirement;
  bool useCharacterAltMesh = false;
  std::string mesh, material;
  std::vector<HatOrientation> orientations;

  // First orientation authored for the character, or none.
  const HatOrientation* GetOrientation(ECharacter character) const;

  // sortingPriority, then price, then name (ordinal).
  int CompareTo(const UnlockableBase* other) const override;
  std::string GetIcon() const override { return icon; }
  const MyAchievement* GetUnlockRequirement() const override { return unlockRequirement.get(); }
  const UnlockableBase* GetUnlockableRequirement() const override { return nullptr; }
  std::string GetUnlockableTypeDisplayString() const override;
  std::string GetInternalName() const override { return name + "_hat"; }
};

class SkinData : public UnlockableBase {
 public:
  std::string icon;
  std::optional<std::vector<std::string>> materials;  // the model's materials in this skin
  ECharacter character = ECharacter::Fox;
  std::shared_ptr<MyAchievement> unlockRequirement;
  ESkinType skinType = ESkinType::Default;

  std::string GetName() const override;
  std::string GetDescription() const override { return GetName(); }
  // The skin type is the price step: skinType x 6 x 1.75, halves to even.
  int GetPrice() const override;
  std::string GetIcon() const override { return icon; }
  const MyAchievement* GetUnlockRequirement() const override { return unlockRequirement.get(); }
  const UnlockableBase* GetUnlockableRequirement() const override { return nullptr; }
  std::string GetUnlockableTypeDisplayString() const override;
  std::string GetInternalName() const override;
  // Same object equal; after none; same character by skin type; else by character.
  int CompareTo(const SkinData* other) const;
};
