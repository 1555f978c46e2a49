#pragma once
// Characters and their passive abilities.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/stat_modifier.h"
#include "core/data/unlockable_base.h"
#include "core/data/weapon_data.h"
#include "core/enums/character.h"
#include "core/enums/passive.h"
#include "engine/core/result.h"

class PassiveAbility;

struct PassiveData {
  virtual ~PassiveData() = default;

  std::string name;
  LocalizedText localizedName;
  LocalizedText localizedDescription;
  EPassive ePassive = EPassive::None;
  std::string icon;

  // Makes the template passive once.
  virtual engine::Status Init();
  virtual std::string GetName() const;
  virtual std::string GetDescription() const;
  const std::shared_ptr<PassiveAbility>& dummyPassive() const { return dummyPassive_; }

 private:
  std::shared_ptr<PassiveAbility> dummyPassive_;
};

class CharacterData : public UnlockableBase {
 public:
  ECharacter eCharacter = ECharacter::Fox;
  std::string icon;  // portrait
  StatModifierList statModifiers;
  std::string model;  // the model template
  std::vector<std::string> audioFootsteps;
  std::string themeSong;
  std::shared_ptr<WeaponData> weapon;  // starting weapon
  std::shared_ptr<PassiveData> passive;
  float colliderHeight = 2;
  float colliderWidth = 0.5f;
  std::optional<std::vector<StatCategoryRatio>> StatCategoryRatios;
  std::map<EStatCategory, float> categoryRatios;  // built by Init; a later entry for a category wins
  std::shared_ptr<MyAchievement> achievementRequirement;
  int numQuestsRequiredForVisibilityInCharacterSelection = 0;
  std::string meshDefault, meshLow, meshLowest;

  virtual engine::Status Init();
  // A locked character stays a silhouette until enough quests are completed; an unlocked one never is.
  bool IsBlackedOutInCharacterSelectionScreen() const;
  int GetDisplayRank() const;

  std::string GetIcon() const override { return icon; }
  const MyAchievement* GetUnlockRequirement() const override { return achievementRequirement.get(); }
  // The starting weapon when it has to be unlocked itself.
  const UnlockableBase* GetUnlockableRequirement() const override;
  std::string GetUnlockableTypeDisplayString() const override;
  std::string GetInternalName() const override;
};
