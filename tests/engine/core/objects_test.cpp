/*
 * Builds small object hierarchies through the public engine API and reads back what cloning,
 * lookup, messages, singleton slots and transforms did to them. The component types declared here
 * are probes: they keep a count, a pose or a list of received words, so that a callback's moment
 * and its input can be checked after it has run. Tests that expect a refusal create a LogCapture
 * first and then check both the returned value or state and the log. Most effects are checked
 * straight after the call; the singleton test also runs a frame to let a Destroy take effect.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "support/engine_fixture.h"

namespace {

using engine::Component;
using engine::GameObject;
using engine::Handle;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

class ObjectsTest : public testsupport::EngineTest {};

// Compares axis by axis with a tolerance, because poses pass through float quaternions and a
// component that should be 0 may come back as a tiny remainder. `what` tells apart the many calls
// made within one test.
void ExpectNear(Vector3 a, Vector3 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// ---- templates and Instantiate ----

struct Turret : Component {
  int ammo = 5;
  std::vector<int> pattern;
  Handle<Transform> muzzle;      // inside the template: must follow the copy
  Handle<GameObject> owner;      // outside: must stay
  Handle<Turret> self;           // the component itself
  // Records the world position at the moment of waking. Reading the position after Instantiate
  // could not tell a copy placed before Awake from one moved afterwards.
  Vector3 positionAtAwake;
  // Copied along with the other fields, so it also reveals a template that woke: a clean run gives
  // 0 in the template and 1 in the copy, while a woken template would hand on 1 and the copy would
  // reach 2.
  int awakes = 0;
  void Awake() override {
    ++awakes;
    positionAtAwake = transform().position();
  }
};

struct Uncopyable : Component {
  // Declaring the deleted copy constructor suppresses the implicit default one, which
  // AddComponent<Uncopyable>() needs, so it is asked for explicitly.
  Uncopyable() = default;
  Uncopyable(const Uncopyable&) = delete;
};

TEST_F(ObjectsTest, InstantiateCopiesFieldsRemapsInnerHandlesAndNamesTheRoot) {
  auto* world = GameObject::Create("World");
  auto* tpl = GameObject::CreateTemplate("Turret");
  tpl->transform().SetLocalScale({2, 2, 2});
  auto* barrel = GameObject::Create("Barrel", &tpl->transform());
  auto* muzzle = GameObject::Create("Muzzle", &barrel->transform());
  auto* t = tpl->AddComponent<Turret>();
  t->ammo = 9;
  t->pattern = {1, 2, 3};
  // The three handles cover the three cases of remapping: a grandchild inside the template, an
  // object outside it, and the component that holds the handle.
  t->muzzle = &muzzle->transform();
  t->owner = world;
  t->self = t;

  // Nobody called SetActive(false): a template counts as inactive in the hierarchy and belongs to
  // no valid scene simply by being one.
  EXPECT_FALSE(tpl->activeInHierarchy());
  EXPECT_FALSE(tpl->scene().IsValid());
  EXPECT_EQ(t->awakes, 0);  // templates never wake
  EXPECT_EQ(tpl->transform().localScale().x, 2.0f);

  auto* copy = engine::Instantiate(tpl);
  ASSERT_NE(copy, nullptr);
  auto* ct = copy->GetComponent<Turret>();
  ASSERT_NE(ct, nullptr);
  EXPECT_EQ(copy->name(), "Turret(Clone)");
  // Only the root's name gets the "(Clone)" suffix; the children keep theirs, which is what lets
  // path lookups such as "Barrel/Muzzle" work in the copy.
  EXPECT_EQ(copy->transform().GetChild(0)->gameObject().name(), "Barrel");
  EXPECT_TRUE(copy->activeInHierarchy());
  EXPECT_EQ(copy->scene(), engine::SceneManager::GetActiveScene());
  EXPECT_EQ(ct->awakes, 1);  // woken before Instantiate returned
  EXPECT_EQ(ct->ammo, 9);
  EXPECT_EQ(ct->pattern, (std::vector<int>{1, 2, 3}));
  // Looking the muzzle up by path inside the copy proves that the handle leads to the copy's own
  // grandchild; the next check rules out the template's.
  EXPECT_EQ(ct->muzzle.get(), copy->transform().Find("Barrel/Muzzle"));
  EXPECT_NE(ct->muzzle.get(), &muzzle->transform());
  EXPECT_EQ(ct->owner.get(), world);
  EXPECT_EQ(ct->self.get(), ct);
  EXPECT_EQ(copy->transform().localScale().x, 2.0f);
  // The template is untouched.
  EXPECT_EQ(t->muzzle.get(), &muzzle->transform());

  // A live scene object can be the source as well. The suffix is appended to the current name, so
  // a copy of a copy carries it twice.
  auto* again = engine::Instantiate(copy);
  EXPECT_EQ(again->name(), "Turret(Clone)(Clone)");
  EXPECT_EQ(again->transform().Find("Barrel/Muzzle")->gameObject().name(), "Muzzle");
}

TEST_F(ObjectsTest, InstantiatePlacesTheCopyBeforeItsAwake) {
  auto* tpl = GameObject::CreateTemplate("T");
  tpl->AddComponent<Turret>();
  // Given a component, Instantiate clones the whole object that holds it and returns the matching
  // component of the copy, so no GetComponent is needed here.
  auto* copy = engine::Instantiate(*tpl->GetComponent<Turret>(), Vector3{1, 2, 3}, Quaternion::identity);
  ASSERT_NE(copy, nullptr);
  ExpectNear(copy->positionAtAwake, {1, 2, 3}, "position seen in Awake");

  auto* parent = GameObject::Create("P");
  parent->transform().SetPosition({10, 0, 0});
  auto* local = engine::Instantiate(tpl, &parent->transform());
  // The template sits at local {0, 0, 0}, so keeping the local pose puts the copy at the parent's
  // {10, 0, 0}. Had the world pose been kept, it would have stayed at the origin.
  ExpectNear(local->transform().position(), {10, 0, 0}, "local pose kept under the parent");
  auto* inactiveTpl = GameObject::CreateTemplate("Off");
  // All templates are inactive in the hierarchy, but the copy takes over the template's own active
  // flag. Switching that flag off is what makes this copy start inactive, unlike the ones above.
  inactiveTpl->SetActive(false);
  auto* off = engine::Instantiate(inactiveTpl);
  EXPECT_FALSE(off->activeSelf());
  EXPECT_FALSE(off->activeInHierarchy());
}

TEST_F(ObjectsTest, AComponentWithoutCopyIsLeftOutAndLogged) {
  auto* tpl = GameObject::CreateTemplate("T");
  tpl->AddComponent<Uncopyable>();
  tpl->AddComponent<Turret>();
  testsupport::LogCapture log;
  // One component that cannot be copied does not fail the clone: it is dropped with a log entry
  // and the remaining components still arrive.
  auto* copy = engine::Instantiate(tpl);
  EXPECT_EQ(copy->GetComponent<Uncopyable>(), nullptr);
  EXPECT_NE(copy->GetComponent<Turret>(), nullptr);
  EXPECT_TRUE(log.Contains("Uncopyable cannot be copied"));
}

// ---- lookup ----

struct Base : Component {};
// Derived exists to show that a search for Base also finds subclasses, while Other is unrelated
// and must not turn up in those searches.
struct Derived : Base {};
struct Other : Component {};

TEST_F(ObjectsTest, ComponentLookupRules) {
  // The tree is Root with children A, B and Hidden, and A1 below A. Root carries a disabled Other,
  // A1 a Derived, B a Base, and the inactive Hidden another Base.
  auto* root = GameObject::Create("Root");
  auto* a = GameObject::Create("A", &root->transform());
  auto* a1 = GameObject::Create("A1", &a->transform());
  auto* b = GameObject::Create("B", &root->transform());
  auto* hidden = GameObject::Create("Hidden", &root->transform());
  hidden->SetActive(false);
  auto* disabled = root->AddComponent<Other>();
  disabled->SetEnabled(false);
  auto* deep = a1->AddComponent<Derived>();
  auto* shallow = b->AddComponent<Base>();
  auto* inHidden = hidden->AddComponent<Base>();

  EXPECT_EQ(root->GetComponent<Other>(), disabled);                   // disabled counts
  // B is nearer to the root than A1, so a breadth-first search would return `shallow` here.
  EXPECT_EQ(root->GetComponentInChildren<Base>(), deep);              // depth-first: A's subtree before B
  EXPECT_EQ(a1->GetComponent<Base>(), deep);                          // derived counts
  EXPECT_TRUE(deep->IsExactly<Derived>());
  EXPECT_FALSE(deep->IsExactly<Base>());
  // The two are the Derived on A1 and the Base on B; passing true adds the one on Hidden and makes
  // three.
  EXPECT_EQ(root->GetComponentsInChildren<Base>().size(), 2u);        // hidden skipped
  EXPECT_EQ(root->GetComponentsInChildren<Base>(true).size(), 3u);
  EXPECT_EQ(hidden->GetComponentInChildren<Base>(), nullptr);         // itself inactive
  EXPECT_EQ(hidden->GetComponentInChildren<Base>(true), inHidden);
  EXPECT_EQ(a1->GetComponentInParent<Other>(), disabled);
  // The search climbs from B to Root and never enters the sibling branch where the Derived lives.
  EXPECT_EQ(shallow->GetComponentInParent<Derived>(), nullptr);
  EXPECT_EQ(engine::FindObjectOfType<Base>(), deep);                  // scene order
  EXPECT_EQ(engine::FindObjectsOfType<Base>(true).size(), 3u);
  EXPECT_EQ(engine::FindObjectsOfType<Base>().size(), 2u);

  EXPECT_EQ(GameObject::Find("Hidden"), nullptr);                     // active objects only
  EXPECT_EQ(GameObject::Find("A1"), a1);
  EXPECT_EQ(GameObject::Find("/Root/A/A1"), a1);
  EXPECT_EQ(GameObject::Find("/A/A1"), nullptr);                      // not a root
  // Without a leading slash the path may start at any depth, so A matches although it is a child
  // of Root; with the slash the first name must be a root object.
  EXPECT_EQ(GameObject::Find("A/A1"), a1);
  EXPECT_EQ(root->transform().Find("Hidden"), &hidden->transform());  // inactive included
  EXPECT_EQ(root->transform().Find("A/A1"), &a1->transform());
  EXPECT_EQ(root->transform().Find("A1"), nullptr);                   // direct children only
  EXPECT_EQ(root->transform().FindChild("A1"), &a1->transform());     // whole subtree
  auto* hiddenChild = GameObject::Create("HiddenChild", &hidden->transform());
  // HiddenChild's own flag is on, but its inactive parent makes it inactive in the hierarchy, and
  // that is enough to be skipped.
  EXPECT_EQ(root->transform().FindChild("HiddenChild"), nullptr);
  EXPECT_EQ(root->transform().FindChild("HiddenChild", true), &hiddenChild->transform());
  // Templates are outside every scene.
  GameObject::CreateTemplate("Ghost")->AddComponent<Other>();
  EXPECT_EQ(GameObject::Find("Ghost"), nullptr);
  // The one found is the disabled component on Root. Even the search that includes inactive
  // objects does not see the component on the Ghost template.
  EXPECT_EQ(engine::FindObjectsOfType<Other>(true).size(), 1u);
}

TEST_F(ObjectsTest, TagsAndLayersComeFromTheirTables) {
  auto* go = GameObject::Create("G");
  testsupport::LogCapture log;
  EXPECT_EQ(go->tag(), "Untagged");
  EXPECT_FALSE(go->SetTag("Enemy"));
  EXPECT_EQ(go->tag(), "Untagged");
  EXPECT_FALSE(go->CompareTag("Enemy"));
  // Setting an unknown tag and comparing with one each log an error; reading the tag logs nothing.
  // The refused SetTag left "Untagged" in place.
  EXPECT_EQ(log.Errors(), 2);
  engine::Tags::Add("Enemy");
  EXPECT_TRUE(go->SetTag("Enemy"));
  EXPECT_TRUE(go->CompareTag("Enemy"));
  // "Player" is known without having been added, so this is an ordinary mismatch and not an
  // unknown tag.
  EXPECT_FALSE(go->CompareTag("Player"));
  EXPECT_EQ(GameObject::FindWithTag("Enemy"), go);
  EXPECT_TRUE(engine::Tags::Exists("Player"));

  EXPECT_EQ(engine::LayerMask::NameToLayer("Default"), 0);
  EXPECT_EQ(engine::LayerMask::NameToLayer("Ground"), -1);
  EXPECT_TRUE(engine::LayerMask::SetLayerName(8, "Ground"));
  EXPECT_TRUE(engine::LayerMask::SetLayerName(9, "Enemy"));
  EXPECT_EQ(engine::LayerMask::NameToLayer("Ground"), 8);
  // A name without a layer adds no bit, so "Nothing" is ignored and the mask is 256 | 512 = 768.
  EXPECT_EQ(engine::LayerMask::GetMask("Ground", "Enemy", "Nothing"), (1 << 8) | (1 << 9));
  EXPECT_EQ(engine::LayerMask::LayerToName(9), "Enemy");
  EXPECT_TRUE(go->SetLayer(8));
  // Valid layers run from 0 to 31, one per bit of a mask. The two refused calls leave layer 8 in
  // place.
  EXPECT_FALSE(go->SetLayer(32));
  EXPECT_FALSE(go->SetLayer(-1));
  EXPECT_EQ(go->layer(), 8);
  // A reset forgets content tags and layers.
  engine::Engine::Reset();
  EXPECT_FALSE(engine::Tags::Exists("Enemy"));
  EXPECT_EQ(engine::LayerMask::NameToLayer("Ground"), -1);
}

// Lists its methods by name in Declare, which is how SendMessage can reach them from a string.
// `got` keeps the calls in order of arrival, so tests can check both which method ran and when.
struct Receiver : Component {
  static void Declare(engine::TypeBuilder& t) {
    t.Method("Hit", &Receiver::Hit);
    t.Method("Say", &Receiver::Say);
  }
  std::vector<std::string> got;
  void Hit() { got.push_back("hit"); }
  // The view does not own its characters, so the text is copied into a string before it is kept.
  void Say(std::string_view text) { got.push_back(std::string(text)); }
};
struct LoudReceiver : Receiver {
  static void Declare(engine::TypeBuilder& t) {
    // The base's methods are declared first, so that the second declaration of "Hit" takes the
    // place of the base's. "Say" is inherited as it is, and a "Hit" therefore leaves only "HIT"
    // here and no "hit".
    Receiver::Declare(t);
    t.Method("Hit", &LoudReceiver::HitHard);
  }
  void HitHard() { got.push_back("HIT"); }
};

TEST_F(ObjectsTest, SendMessageReachesEveryDeclaringComponent) {
  auto* go = GameObject::Create("G");
  auto* a = go->AddComponent<Receiver>();
  auto* b = go->AddComponent<LoudReceiver>();
  // Disabling does not stop messages: this component still receives both. The Other added below
  // declares no methods and is passed over without making the send fail.
  b->SetEnabled(false);
  go->AddComponent<Other>();
  EXPECT_TRUE(go->SendMessage("Hit"));
  EXPECT_TRUE(go->SendMessage("Say", "hello"));
  EXPECT_EQ(a->got, (std::vector<std::string>{"hit", "hello"}));
  EXPECT_EQ(b->got, (std::vector<std::string>{"HIT", "hello"}));
  testsupport::LogCapture log;
  EXPECT_FALSE(go->SendMessage("Nope"));
  EXPECT_TRUE(log.Contains("SendMessage Nope has no receiver on 'G'"));
}

TEST_F(ObjectsTest, MessagesCrossParametersAndBroadcastsReachDescendants) {
  auto* root = GameObject::Create("Root");
  auto* child = GameObject::Create("Child", &root->transform());
  auto* top = root->AddComponent<Receiver>();
  auto* below = child->AddComponent<Receiver>();
  // A message without an argument gives a method that takes one an empty text; one with an argument
  // still reaches a method without a parameter.
  EXPECT_TRUE(root->SendMessage("Say"));
  EXPECT_TRUE(root->SendMessage("Hit", "ignored"));
  // The empty text comes from "Say" without an argument, and "hit" from the message whose argument
  // was dropped. SendMessage stays on its own object, so the child has received nothing yet.
  EXPECT_EQ(top->got, (std::vector<std::string>{"", "hit"}));
  EXPECT_TRUE(below->got.empty());
  EXPECT_TRUE(root->BroadcastMessage("Hit"));
  EXPECT_EQ(top->got.back(), "hit");
  EXPECT_EQ(below->got, (std::vector<std::string>{"hit"}));
  testsupport::LogCapture log;
  EXPECT_FALSE(child->BroadcastMessage("Nope"));
  EXPECT_TRUE(log.Contains("BroadcastMessage Nope has no receiver under 'Child'"));
}

// Claims a shared slot when it wakes. The first instance keeps the slot; a later one finds it
// taken and destroys its own object.
struct Manager : Component {
  // Needs no clearing in OnDestroy: a handle to a destroyed component reads as empty, and the next
  // instance can then claim the slot.
  static inline Handle<Manager> Instance;
  void Awake() override {
    // This destroys the object while its own Awake is running, so nothing may touch `this` after
    // the call.
    if (!engine::ClaimInstance(Instance, this)) engine::DestroyImmediate(gameObject());
  }
};

TEST_F(ObjectsTest, SingletonSlotReadsAbsentOnceTheInstanceIsDestroyed) {
  auto* first = GameObject::Create("First")->AddComponent<Manager>();
  // Held by a handle because the object dies inside AddComponent below. That call's returned
  // pointer is deliberately not kept, and the handle can still be asked whether the object exists.
  Handle<GameObject> second = GameObject::Create("Second");
  second->AddComponent<Manager>();
  EXPECT_EQ(Manager::Instance.get(), first);
  EXPECT_FALSE(second);
  engine::Destroy(first->gameObject());
  // Unlike the DestroyImmediate case above, which is checked at once, the slot is read only after
  // a frame has run.
  engine::Engine::RunFrame(1.0 / 60);
  EXPECT_FALSE(Manager::Instance);
  auto* third = GameObject::Create("Third")->AddComponent<Manager>();
  EXPECT_EQ(Manager::Instance.get(), third);
}

// ---- transforms ----

TEST_F(ObjectsTest, TransformPoseThroughTheHierarchy) {
  auto* parent = GameObject::Create("P");
  Transform& p = parent->transform();
  p.SetPosition({10, 0, 0});
  p.SetRotation(Quaternion::Euler(0, 90, 0));  // +Z turns to +X
  p.SetLocalScale({2, 2, 2});
  auto* child = GameObject::Create("C", &p);
  Transform& c = child->transform();
  c.SetLocalPosition({0, 0, 1});

  // Local {0, 0, 1} is scaled to {0, 0, 2}, turned to {2, 0, 0} and then moved by {10, 0, 0},
  // which gives {12, 0, 0}.
  ExpectNear(c.position(), {12, 0, 0}, "world position");
  ExpectNear(c.forward(), {1, 0, 0}, "inherited forward");
  ExpectNear(c.lossyScale(), {2, 2, 2}, "lossy scale");
  ExpectNear(p.InverseTransformPoint(p.TransformPoint({1, 2, 3})), {1, 2, 3}, "point round trip");
  ExpectNear(p.TransformDirection({0, 0, 1}), {1, 0, 0}, "direction ignores scale");
  ExpectNear(p.TransformVector({0, 0, 1}), {2, 0, 0}, "vector keeps scale");

  c.SetPosition({10, 5, 0});
  // Going back to local space: {10, 5, 0} minus the parent's position is {0, 5, 0}, the turn about
  // Y leaves that alone, and dividing by the scale of 2 gives 2.5.
  ExpectNear(c.localPosition(), {0, 2.5f, 0}, "world write stored as local");

  // Re-parenting keeps the world pose by default and the local pose when asked.
  c.SetParent(nullptr);
  ExpectNear(c.position(), {10, 5, 0}, "kept world position");
  // Without a parent the inherited factor of 2 is gone, so the child must have taken it into its
  // own local scale.
  ExpectNear(c.lossyScale(), {2, 2, 2}, "kept world scale");
  c.SetParent(&p, false);
  // As a root its local position equalled its world position {10, 5, 0}. Those numbers are now
  // read relative to the parent, so in the world the child jumps to {10, 10, -20}.
  ExpectNear(c.localPosition(), {10, 5, 0}, "kept local position");

  // The direction setters are absolute, not relative to the current rotation.
  auto* free = GameObject::Create("F");
  Transform& f = free->transform();
  // Starts from an arbitrary rotation, so a setter that added to the current one would miss the
  // expected axes.
  f.SetRotation(Quaternion::Euler(30, 40, 50));
  f.SetUp({0, 0, 1});
  ExpectNear(f.up(), {0, 0, 1}, "up");
  f.SetForward({1, 0, 0});
  ExpectNear(f.forward(), {1, 0, 0}, "forward");
  ExpectNear(f.up(), {0, 1, 0}, "forward keeps +Y up");
  f.SetPosition({0, 0, 0});
  f.LookAt(Vector3{0, 0, -5});
  ExpectNear(f.forward(), {0, 0, -1}, "look at");
  f.SetRotation(Quaternion::identity);
  f.Rotate(0, 90, 0);
  // The yaw has turned forward to +X, and a pitch of 90 degrees about the object's own X axis then
  // tips it straight down.
  f.Rotate(90, 0, 0, engine::Space::Self);  // pitch about the turned X axis
  ExpectNear(f.forward(), {0, -1, 0}, "rotate in self space");
  f.SetRotation(Quaternion::Euler(0, 90, 0));
  f.Rotate(90, 0, 0, engine::Space::World);  // pitch about world X
  // Forward already lies along world X, and turning about an axis does not move a vector that lies
  // on it.
  ExpectNear(f.forward(), {1, 0, 0}, "rotate in world space keeps a forward on the axis");
}

TEST_F(ObjectsTest, HierarchyEditsKeepChildOrderAndRefuseCycles) {
  auto* root = GameObject::Create("R");
  Transform& r = root->transform();
  auto* a = GameObject::Create("A", &r);
  auto* b = GameObject::Create("B", &r);
  auto* c = GameObject::Create("C", &r);
  // The order goes from A, B, C to C, A, B here, and to B, C, A once B is moved to index 0.
  c->transform().SetAsFirstSibling();
  EXPECT_EQ(r.GetChild(0), &c->transform());
  EXPECT_EQ(a->transform().GetSiblingIndex(), 1);
  b->transform().SetSiblingIndex(0);
  EXPECT_EQ(r.GetChild(0), &b->transform());
  EXPECT_EQ(r.GetChild(2), &a->transform());
  EXPECT_EQ(&a->transform().root(), &r);

  testsupport::LogCapture log;
  r.SetParent(&a->transform());  // would make a cycle
  // The refused move leaves the hierarchy as it was, with R still a root.
  EXPECT_EQ(r.parent(), nullptr);
  EXPECT_TRUE(log.Contains("own descendant"));

  // Moving under an inactive parent deactivates; out of it reactivates.
  auto* off = GameObject::Create("Off");
  off->SetActive(false);
  a->transform().SetParent(&off->transform());
  EXPECT_FALSE(a->activeInHierarchy());
  a->transform().SetParent(nullptr);
  EXPECT_TRUE(a->activeInHierarchy());
  // A ended up as a root object and did not return to R, which leaves B and C.
  EXPECT_EQ(r.childCount(), 2);
}

}  // namespace
