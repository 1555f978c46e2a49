// Standing attacks: one object per held, enabled aura weapon under the player's feet, made and
// destroyed as the weapon comes and goes, and turned by the game clock about the model's up (the
// Aura weapon about the ground's normal while the player stands on the ground).
#include "combat/aura_attacks.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/data/data_services.h"
#include "core/stats/player_stats_new.h"
#include "core/time/my_time.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "support/combat_stage.h"

namespace {

using combattest::CombatStage;
using engine::Vector3;

// A standing attack that counts what it is told.
class CountingAura : public ConstantAttack {
 public:
  int inits = 0, weaponStatUpdates = 0, statUpdates = 0;
  // Handed back by GetAuraRotationSpeed, so a test can choose the turning speed of one object.
  float speed = 1.5f;
  void Init() override { ++inits; }
  void OnWeaponStatUpdate(EStat, EWeapon) override { ++weaponStatUpdates; }
  void OnStatUpdate(EStat) override { ++statUpdates; }
  float GetAuraRotationSpeed() override { return speed; }
};

// The fixture stands in for the player, the inventory and the weapon events. Tests put weapons in
// held, raise an event or call Refresh, and then compare the holder's map with the objects that
// really exist in the scene.
class AuraAttacksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auraTemplate = engine::GameObject::CreateTemplate("attacks/TestAura");
    auraTemplate->AddComponent<CountingAura>();
    DataServices::findTemplate = [this](std::string_view name) -> engine::GameObject* {
      return name == "attacks/TestAura" ? auraTemplate : nullptr;
    };
    feet = &engine::GameObject::Create("Feet", &stage->player->transform())->transform();
    model = &engine::GameObject::Create("Model", &stage->player->transform())->transform();
    // The lambda reads standsOnGround each time it is asked, so a test can change the flag between
    // two LateUpdate calls without registering the service again.
    CombatContext::services.player = [this](CombatPlayer& out) {
      out.transform = &stage->player->transform();
      out.feet = feet;
      out.model = model;
      out.standsOnGround = standsOnGround;
      return true;
    };
    AuraAttacks::weaponAddedEvent = &added;
    AuraAttacks::weaponRemovedEvent = &removed;
    AuraAttacks::weaponToggledEvent = &toggled;
    AuraAttacks::inventoryInitializedEvent = &inventoryInitialized;
    // Returning false means there is no inventory at all, which differs from true with an empty
    // list. The holder must make nothing in the first case, even for a weapon named by an event.
    AuraAttacks::heldWeapons = [this](std::vector<WeaponBase*>& out) {
      if (!hasInventory) return false;
      for (auto& w : held) out.push_back(w.get());
      return true;
    };
    // The holder is added last, when the events and the weapon source are in place. Some tests
    // raise an event before running a frame and still expect an object, so it has to join the
    // events as it is added.
    holderObject = engine::GameObject::Create("PlayerConstantAttacks", &stage->player->transform());
    holder = holderObject->AddComponent<AuraAttacks>();
  }
  void TearDown() override {
    stage.reset();  // the holder leaves the test's events while they still exist
    // These statics point at members of this fixture, so they are cleared before the fixture is
    // destroyed.
    AuraAttacks::weaponAddedEvent = AuraAttacks::weaponRemovedEvent = AuraAttacks::weaponToggledEvent =
        nullptr;
    AuraAttacks::inventoryInitializedEvent = nullptr;
    AuraAttacks::heldWeapons = nullptr;
  }

  // Puts a weapon in the inventory but raises no event, so the caller decides how the holder
  // learns of it. The returned pointer stays valid when held grows, because the vector moves the
  // owning pointers and not the weapons.
  WeaponBase* Hold(EWeapon kind, bool isAura = true) {
    auto data = stage->MakeWeaponData(kind);
    data->isAura = isAura;
    data->attack = "attacks/TestAura";
    datas.push_back(data);
    held.push_back(std::make_unique<WeaponBase>(data));
    return held.back().get();
  }
  // Searches the scene instead of the holder's map, so a duplicate or an object the holder has
  // forgotten would still be counted. The template's own component must not appear here.
  std::vector<CountingAura*> LiveAuras() const {
    std::vector<CountingAura*> out;
    for (CountingAura* a : engine::FindObjectsOfType<CountingAura>()) out.push_back(a);
    return out;
  }
  // Gives null when the holder has no entry for the kind, which tests assert on before using the
  // result.
  CountingAura* AuraOf(EWeapon kind) {
    auto it = holder->auras.find(kind);
    return it == holder->auras.end() ? nullptr : dynamic_cast<CountingAura*>(it->second.get());
  }

  // Members are destroyed in reverse order, so the events below would go before the stage. That is
  // why TearDown resets the stage by hand first.
  std::unique_ptr<CombatStage> stage = std::make_unique<CombatStage>();
  engine::GameObject* auraTemplate = nullptr;
  engine::Transform* feet = nullptr;
  engine::Transform* model = nullptr;
  bool standsOnGround = true;
  bool hasInventory = true;
  engine::Event<WeaponBase*> added, removed, toggled;
  engine::Event<PlayerInventory*> inventoryInitialized;
  std::vector<std::shared_ptr<WeaponData>> datas;
  std::vector<std::unique_ptr<WeaponBase>> held;
  engine::GameObject* holderObject = nullptr;
  AuraAttacks* holder = nullptr;
};

TEST_F(AuraAttacksTest, AddingTwiceAndRefreshingOnEveryStageLeaveOneObjectUnderTheFeet) {
  WeaponBase* aura = Hold(EWeapon::Aura);
  stage->Frames(1);  // the holder starts: its first refresh
  EXPECT_FALSE(holderObject->transform().parent()) << "the holder leaves the player";
  // After the first refresh come four more chances to make a second object: this event, two
  // inventory events and a direct Refresh. One live object and one Init call show that the later
  // ones found the existing entry.
  added.Raise(aura);
  inventoryInitialized.Raise(nullptr);
  inventoryInitialized.Raise(nullptr);
  holder->Refresh();
  ASSERT_EQ(LiveAuras().size(), 1u);
  CountingAura* made = AuraOf(EWeapon::Aura);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->inits, 1);
  EXPECT_EQ(made->weaponBase, aura);
  EXPECT_EQ(made->transform().parent(), feet);
  EXPECT_NEAR(made->transform().localPosition().y, 0.01f, 1e-6f);
}

TEST_F(AuraAttacksTest, OnlyHeldAuraWeaponsGetAnObjectAndOnlyWithAnInventory) {
  WeaponBase* plain = Hold(EWeapon::Axe, false);
  hasInventory = false;
  WeaponBase* aura = Hold(EWeapon::Aura);
  added.Raise(aura);
  EXPECT_TRUE(LiveAuras().empty()) << "no inventory yet";
  hasInventory = true;
  // The aura weapon is held by now and still gets no object here, so the added event acts on the
  // weapon it carries and does not refresh the whole inventory.
  added.Raise(plain);
  EXPECT_TRUE(LiveAuras().empty()) << "a weapon that is no aura";
  added.Raise(aura);
  EXPECT_EQ(LiveAuras().size(), 1u);
}

TEST_F(AuraAttacksTest, ToggledOffTheObjectGoesAndToggledOnANewOneRunsInitAgain) {
  WeaponBase* aura = Hold(EWeapon::Aura);
  added.Raise(aura);
  // A handle turns false once its object is destroyed, whereas a raw pointer would dangle and
  // could not be checked after the frame below.
  engine::Handle<CountingAura> first = AuraOf(EWeapon::Aura);
  ASSERT_TRUE(first);
  aura->Disable();
  toggled.Raise(aura);
  stage->Frames(1);
  EXPECT_FALSE(first) << "destroyed";
  EXPECT_TRUE(holder->auras.empty());
  holder->Refresh();
  EXPECT_TRUE(holder->auras.empty()) << "a refresh keeps a switched-off weapon without its object";
  aura->Enable();
  toggled.Raise(aura);
  CountingAura* second = AuraOf(EWeapon::Aura);
  ASSERT_TRUE(second);
  // The counter belongs to the object, so 1 means a new one was made; bringing back the old one
  // would give 2.
  EXPECT_EQ(second->inits, 1);
  EXPECT_EQ(LiveAuras().size(), 1u);
  removed.Raise(aura);
  stage->Frames(1);
  EXPECT_TRUE(LiveAuras().empty());
}

TEST_F(AuraAttacksTest, EachAttackHearsStatUpdatesOnceAndNoMoreOnceDestroyed) {
  // The holder's first refresh runs while nothing is held, so the event below is what creates the
  // aura, after the listener state has been read.
  stage->Frames(1);  // the holder has started (and refreshed)
  WeaponBase* aura = Hold(EWeapon::Aura);
  // Other code may already listen, so the state after removal is compared with this one and not
  // with false.
  const bool listenedBefore = WeaponBase::A_WeaponStatUpdate.HasSubscribers();
  added.Raise(aura);
  CountingAura* made = AuraOf(EWeapon::Aura);
  ASSERT_TRUE(made);
  // The update names the Axe, yet the Aura's object must count it: updates reach an attack
  // whichever weapon they concern.
  WeaponBase::A_WeaponStatUpdate.Raise(EStat::SizeMultiplier, EWeapon::Axe);
  PlayerStatsNew::A_StatUpdate.Raise(EStat::DamageMultiplier);
  EXPECT_EQ(made->weaponStatUpdates, 1);
  EXPECT_EQ(made->statUpdates, 1);
  const auto stillAlive = std::move(held);  // no longer held, but the event's weapon lives on
  // A moved-from vector is valid but its contents are unspecified, so it is cleared to make the
  // inventory surely empty.
  held.clear();
  removed.Raise(aura);
  stage->Frames(1);
  EXPECT_EQ(WeaponBase::A_WeaponStatUpdate.HasSubscribers(), listenedBefore);
}

TEST_F(AuraAttacksTest, TheAngleIsGameTimeTimesTwentyTimesTheSpeedAndStandsWhilePaused) {
  WeaponBase* aura = Hold(EWeapon::Frostwalker);
  added.Raise(aura);
  CountingAura* made = AuraOf(EWeapon::Frostwalker);
  ASSERT_TRUE(made);
  // At 7 s the angle is 7 x 20 x 0.25 = 35 degrees. It is derived from the clock and not added up
  // per frame, so ten paused frames must leave it unchanged.
  made->speed = 0.25f;
  MyTime::time = 7;
  holder->LateUpdate();
  const engine::Quaternion want = engine::Quaternion::AngleAxis(7 * 20 * 0.25f, Vector3::up);
  EXPECT_NEAR(engine::Quaternion::Angle(made->transform().rotation(), want), 0, 0.05f);
  MyTime::Pause();
  stage->Frames(10);
  EXPECT_NEAR(engine::Quaternion::Angle(made->transform().rotation(), want), 0, 0.05f)
      << "paused: the clock stands";
  MyTime::Unpause();
}

TEST_F(AuraAttacksTest, OnASlopeOnlyTheAuraWeaponFollowsTheGroundAndOnARailOrWallNoneDoes) {
  // A ramp under the player, tilted 20 degrees about x.
  engine::GameObject* ramp = stage->AddWall({0, -1, 0}, {20, 1, 20});
  ramp->transform().SetRotation(engine::Quaternion::Euler(20, 0, 0));
  // The ramp was turned after its collider was made, so physics has to take over the new pose
  // before a ground query can return the tilted normal.
  engine::Physics::SyncTransforms();
  const Vector3 slopeUp = engine::Quaternion::Euler(20, 0, 0) * Vector3::up;
  WeaponBase* aura = Hold(EWeapon::Aura);
  WeaponBase* other = Hold(EWeapon::Frostwalker);
  added.Raise(aura);
  added.Raise(other);
  MyTime::time = 0;  // angle 0: only the axis shows
  struct Row {
    const char* where;
    bool standsOnGround;
    const char* tag;
    Vector3 auraUp;
  };
  const Row rows[] = {
      {"on the slope", true, "Untagged", slopeUp},
      {"a hit tagged CameraIgnore", true, "CameraIgnore", Vector3::up},
      {"on a rail or a wall", false, "Untagged", Vector3::up},
  };
  if (!engine::Tags::Exists("CameraIgnore")) engine::Tags::Add("CameraIgnore");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.where);
    // Every row sets both the tag and the ground flag, and the second follows a tilted one, so it
    // also shows that an earlier tilt does not linger.
    ramp->SetTag(row.tag);
    standsOnGround = row.standsOnGround;
    holder->LateUpdate();
    const Vector3 auraUp = AuraOf(EWeapon::Aura)->transform().up();
    EXPECT_NEAR(Vector3::Distance(auraUp, row.auraUp), 0, 1e-3f);
    EXPECT_NEAR(Vector3::Distance(AuraOf(EWeapon::Frostwalker)->transform().up(), Vector3::up), 0, 1e-3f)
        << "the other auras keep the model's up";
  }
}

}  // namespace
