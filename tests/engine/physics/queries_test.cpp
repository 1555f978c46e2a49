// Query rules on one fixed scene, as a table: start-in-overlap, zero direction, ray from inside,
// masks, trigger policy, ordering and buffer truncation; then ClosestPoint and bounds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/physics_scenes.h"

namespace {

using namespace engine;
using namespace quillrun_test;

constexpr int kBoxLayer = 1;

// Along +z at y = 1: sphere A (z 5), box B (z 10, layer 1), trigger T (z 15), and two identical
// boxes E1, E2 at z 20. E2 is created after E1 but takes a lower slot, so creation order and slot
// order disagree.
struct QueryScene {
  PhysicsWorld w;
  ColliderId floor, a, b, t, e1, e2;
  std::vector<std::pair<ColliderId, std::string>> names;

  QueryScene() {
    TestFloor f = BuildTestFloor(w);
    floor = f.floor;
    ColliderDesc d;
    d.shape = ColliderShape::Sphere;
    d.position = Vector3(0, 1, 5);
    a = w.CreateCollider(d);
    ColliderDesc box;
    box.shape = ColliderShape::Box;
    box.position = Vector3(0, 1, 10);
    box.layer = kBoxLayer;
    b = w.CreateCollider(box);
    d.position = Vector3(0, 1, 15);
    d.isTrigger = true;
    t = w.CreateCollider(d);
    // The spare holds a slot while E1 is made and is freed after that, so E2 moves into its slot.
    // Freed any earlier, the slot would go to E1 and the two orders would agree.
    ColliderDesc spare;
    spare.position = Vector3(50, 50, 50);
    ColliderId freed = w.CreateCollider(spare);
    box.position = Vector3(0, 1, 20);
    // Back on layer 0, so a mask without kBoxLayer leaves out B but keeps E1 and E2.
    box.layer = 0;
    e1 = w.CreateCollider(box);
    w.DestroyCollider(freed);
    e2 = w.CreateCollider(box);
    names = {{floor, "floor"}, {f.ramp, "ramp"}, {f.wall, "wall"}, {a, "A"}, {b, "B"}, {t, "T"}, {e1, "E1"}, {e2, "E2"}};
  }

  std::string Name(ColliderId id) const {
    for (auto& [cid, n] : names)
      if (cid == id) return n;
    // An id that is not in names shows as a question mark, so a stray hit fails the comparison as
    // readable text.
    return "?";
  }
  std::string Describe(const std::vector<RaycastHit>& hits) const {
    std::string out;
    for (const RaycastHit& h : hits) {
      if (!out.empty()) out.append(" ");
      out.append(Name(h.colliderId)).append("@").append(Format("{0:0.##}", h.distance));
    }
    return out;
  }
  std::string Describe(const std::vector<ColliderId>& ids) const {
    std::string out;
    for (ColliderId id : ids) {
      if (!out.empty()) out.append(" ");
      out.append(Name(id));
    }
    return out;
  }
};

struct QueryCase {
  const char* what;
  std::function<std::string(QueryScene&)> run;
  const char* expected;
};

// The query returns how many slots it filled, and the resize cuts off the rest, so unused slots do
// not reach Describe.
std::vector<RaycastHit> Buffered(int capacity, const std::function<int(std::span<RaycastHit>)>& query) {
  std::vector<RaycastHit> buf(static_cast<size_t>(capacity));
  buf.resize(static_cast<size_t>(query(buf)));
  return buf;
}

TEST(PhysicsQueries, QueryTable) {
  const Vector3 z(0, 0, 1);
  const Vector3 start(0, 1, 0);
  const QueryCase cases[] = {
      {"raycast: the first hit", [&](QueryScene& s) {
         RaycastHit h;
         return s.w.Raycast(start, z, &h, 100) ? s.Describe({h}) : std::string("none");
       }, "A@4.5"},
      {"raycast all: one hit per collider, by distance then creation", [&](QueryScene& s) {
         // E1 and E2 both start at z = 19.5, so the tie has to be broken. Creation puts E1 first,
         // while slot order would put E2 first.
         return s.Describe(s.w.RaycastAll(start, z, 100));
       }, "A@4.5 B@9.5 T@14.5 E1@19.5 E2@19.5"},
      {"max distance cuts", [&](QueryScene& s) { return s.Describe(s.w.RaycastAll(start, z, 9.5f)); }, "A@4.5 B@9.5"},
      {"zero direction hits nothing", [&](QueryScene& s) {
         return s.Describe(s.w.RaycastAll(start, Vector3(), 100));
       }, ""},
      {"a ray from inside A misses A", [&](QueryScene& s) {
         return s.Describe(s.w.RaycastAll(Vector3(0, 1, 5), z, 100, kAllLayers));
       }, "B@4.5 T@9.5 E1@14.5 E2@14.5"},
      {"the mask leaves out the box layer", [&](QueryScene& s) {
         return s.Describe(s.w.RaycastAll(start, z, 100, ~(1 << kBoxLayer)));
       }, "A@4.5 T@14.5 E1@19.5 E2@19.5"},
      {"Ignore skips triggers", [&](QueryScene& s) {
         return s.Describe(s.w.RaycastAll(start, z, 100, kAllLayers, QueryTriggerInteraction::Ignore));
       }, "A@4.5 B@9.5 E1@19.5 E2@19.5"},
      {"UseGlobal follows queriesHitTriggers", [&](QueryScene& s) {
         s.w.queriesHitTriggers = false;
         return s.Describe(s.w.RaycastAll(start, z, 100));
       }, "A@4.5 B@9.5 E1@19.5 E2@19.5"},
      {"Collide hits triggers whatever the global says", [&](QueryScene& s) {
         s.w.queriesHitTriggers = false;
         return s.Describe(s.w.RaycastAll(start, z, 100, kAllLayers, QueryTriggerInteraction::Collide));
       }, "A@4.5 B@9.5 T@14.5 E1@19.5 E2@19.5"},
      {"a one-slot buffer keeps the nearest", [&](QueryScene& s) {
         return s.Describe(Buffered(1, [&](std::span<RaycastHit> b) { return s.w.RaycastNonAlloc(start, z, b, 100); }));
       }, "A@4.5"},
      {"a three-slot buffer drops the rest", [&](QueryScene& s) {
         return s.Describe(Buffered(3, [&](std::span<RaycastHit> b) { return s.w.RaycastNonAlloc(start, z, b, 100); }));
       }, "A@4.5 B@9.5 T@14.5"},
      {"mesh floor from above", [&](QueryScene& s) {
         return s.Describe(s.w.RaycastAll(Vector3(1, 3, 1), Vector3(0, -1, 0), 10));
       }, "floor@3"},
      {"mesh floor is one-sided: from below it is not there", [&](QueryScene& s) {
         return s.Describe(s.w.RaycastAll(Vector3(1, -3, 1), Vector3(0, 1, 0), 10, 1 << kGroundLayer));
       }, ""},
      {"sphere cast skips what it starts in", [&](QueryScene& s) {
         RaycastHit h;
         // The cast sphere starts 0.6 from A's centre with radii adding up to 1, so it begins
         // inside A. It then travels 9.5 - 0.5 - 5.6 = 3.4 until its front touches B.
         return s.w.SphereCast(Vector3(0, 1, 5.6f), 0.5f, z, &h, 100) ? s.Describe({h}) : std::string("none");
       }, "B@3.4"},
      {"sphere cast all reports what it starts in at distance 0", [&](QueryScene& s) {
         return s.Describe(s.w.SphereCastAll(Vector3(0, 1, 5.6f), 0.5f, z, 100));
       }, "A@0 B@3.4 T@8.4 E1@13.4 E2@13.4"},
      {"sphere cast non-alloc does the same", [&](QueryScene& s) {
         return s.Describe(Buffered(2, [&](std::span<RaycastHit> b) {
           return s.w.SphereCastNonAlloc(Vector3(0, 1, 5.6f), 0.5f, z, b, 100);
         }));
       }, "A@0 B@3.4"},
      {"a zero-length cast reports exactly the overlaps", [&](QueryScene& s) {
         return s.Describe(Buffered(8, [&](std::span<RaycastHit> b) {
           return s.w.SphereCastNonAlloc(Vector3(0, 1, 5.6f), 0.5f, z, b, 0.0f);
         }));
       }, "A@0"},
      {"a zero-direction cast too", [&](QueryScene& s) {
         // At y = 0.3 the sphere reaches 0.2 below the floor and lies about 0.92 from A's centre,
         // less than the radii's sum of 1. Both are at distance 0, so the older floor comes first.
         return s.Describe(s.w.SphereCastAll(Vector3(0, 0.3f, 5.6f), 0.5f, Vector3(), 100));
       }, "floor@0 A@0"},
      {"capsule cast", [&](QueryScene& s) {
         RaycastHit h;
         // The capsule lies along x with radius 0.25, so its front meets A at 4.5 - 0.25 = 4.25.
         bool hit = s.w.CapsuleCast(Vector3(-1, 1, 0), Vector3(1, 1, 0), 0.25f, z, &h, 100, ~(1 << kGroundLayer));
         return hit ? s.Describe({h}) : std::string("none");
       }, "A@4.25"},
      {"overlap sphere, by creation", [&](QueryScene& s) {
         return s.Describe(s.w.OverlapSphere(Vector3(0, 1, 7.5f), 3.0f, ~(1 << kGroundLayer)));
       }, "A B"},
      {"overlap box, turned so its long side runs along z", [&](QueryScene& s) {
         // The half extent of 2.2 turned onto z spans 10.3 to 14.7, just past B's far face at 10.5
         // and T's near side at 14.5. Unturned, z runs from 12.3 to 12.7, between the two.
         return s.Describe(s.w.OverlapBox(Vector3(0, 1, 12.5f), Vector3(2.2f, 0.2f, 0.2f), Quaternion::Euler(0, 90, 0)));
       }, "B T"},
      {"the same box unturned reaches neither", [&](QueryScene& s) {
         return s.Describe(s.w.OverlapBox(Vector3(0, 1, 12.5f), Vector3(2.2f, 0.2f, 0.2f)));
       }, ""},
      {"overlap capsule touching the floor", [&](QueryScene& s) {
         // With radius 0.35 at y = 0.2 the capsule spans -0.15 to 0.55, so it dips under the floor
         // and just passes the boxes' lower faces at 0.5.
         return s.Describe(s.w.OverlapCapsule(Vector3(0, 0.2f, 18), Vector3(0, 0.2f, 22), 0.35f));
       }, "floor E1 E2"},
      {"overlap non-alloc keeps the first by creation", [&](QueryScene& s) {
         std::vector<ColliderId> buf(2);
         // T, E1 and E2 all overlap, so the two slots show which one is dropped: E2, the last
         // made.
         buf.resize(static_cast<size_t>(s.w.OverlapSphereNonAlloc(Vector3(0, 1, 17.5f), 3.0f, buf, ~(1 << kGroundLayer))));
         return s.Describe(buf);
       }, "T E1"},
      {"check sphere and capsule", [&](QueryScene& s) {
         std::string r;
         // The sphere at 5.9 is 0.9 from A's centre, under the radii's sum of 1, and the one at
         // 3.9 is 1.1 away. The first capsule ends at 2 - 0.49 = 1.51, just above B's top at 1.5,
         // and the second at 1.6 - 0.2 = 1.4, below it.
         r += s.w.CheckSphere(Vector3(0, 1, 5.9f), 0.5f) ? "hit " : "miss ";
         r += s.w.CheckSphere(Vector3(0, 1, 3.9f), 0.5f) ? "hit " : "miss ";
         r += s.w.CheckCapsule(Vector3(0, 3, 10), Vector3(0, 2, 10), 0.49f) ? "hit " : "miss ";
         r += s.w.CheckCapsule(Vector3(0, 3, 10), Vector3(0, 1.6f, 10), 0.2f) ? "hit" : "miss";
         return r;
       }, "hit miss miss hit"},
  };
  for (const QueryCase& qc : cases) {
    // Some cases change queriesHitTriggers, so a scene shared between them would carry that into
    // later cases.
    QueryScene scene;
    EXPECT_EQ(qc.run(scene), qc.expected) << qc.what;
  }
}

TEST(PhysicsQueries, StartOverlapHitsHaveZeroPointAndNormalAndCastHitsAreOnTheSurface) {
  QueryScene s;
  std::vector<RaycastHit> hits = s.w.SphereCastAll(Vector3(0, 1, 5.6f), 0.5f, Vector3(0, 0, 1), 12);
  // The lines below read hits[0] and hits[1], so fewer hits must stop the test.
  ASSERT_GE(hits.size(), 2u);
  EXPECT_EQ(hits[0].colliderId, s.a);
  EXPECT_EQ(hits[0].point, Vector3());
  EXPECT_EQ(hits[0].normal, Vector3());
  EXPECT_EQ(hits[1].colliderId, s.b);
  EXPECT_NEAR(hits[1].point.z, 9.5f, 1e-3f);
  EXPECT_NEAR(hits[1].normal.z, -1.0f, 1e-3f);
  RaycastHit down;
  ASSERT_TRUE(s.w.SphereCast(Vector3(3, 5, 3), 0.5f, Vector3(0, -1, 0), &down, 10));
  EXPECT_EQ(down.colliderId, s.floor);
  // Distance is how far the sphere's centre moved, from y = 5 to 0.5, not the 5 between the start
  // and the contact point.
  EXPECT_NEAR(down.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(down.normal.y, 1.0f, 1e-3f);
  EXPECT_NEAR(down.point.y, 0.0f, 1e-3f);
}

TEST(PhysicsQueries, ClosestPointAndBounds) {
  PhysicsWorld w;
  ColliderDesc sphere;
  sphere.shape = ColliderShape::Sphere;
  sphere.position = Vector3(0, 0, 0);
  sphere.radius = 1;
  ColliderId s = w.CreateCollider(sphere);
  ColliderDesc box;
  box.shape = ColliderShape::Box;
  box.position = Vector3(10, 0, 0);
  box.rotation = Quaternion::Euler(0, 90, 0);  // 4 long in z becomes 4 long in x
  box.size = Vector3(2, 2, 4);
  ColliderId b = w.CreateCollider(box);
  ColliderDesc cap;
  cap.shape = ColliderShape::Capsule;
  cap.position = Vector3(-10, 0, 0);
  cap.center = Vector3(0, 1, 0);
  cap.scale = Vector3(2, 1, 2);  // radius doubles, height does not
  // Height 2 is just twice the scaled radius of 1, so the capsule has no straight part and is a
  // sphere of radius 1 around (-10, 1, 0).
  ColliderId c = w.CreateCollider(cap);
  // Points outside go to the surface and points inside come back as they are. The turned box spans
  // x 8 to 12 and y and z -1 to 1, so (10, 5, 5) is clamped to (10, 1, 1).
  struct Row {
    ColliderId id;
    Vector3 p;
    Vector3 expected;
  } rows[] = {
      {s, Vector3(3, 0, 0), Vector3(1, 0, 0)},
      {s, Vector3(0.2f, 0.3f, 0), Vector3(0.2f, 0.3f, 0)},  // inside: the point itself
      {b, Vector3(20, 0, 0), Vector3(12, 0, 0)},
      {b, Vector3(10, 5, 5), Vector3(10, 1, 1)},
      {b, Vector3(11, 0.5f, 0.5f), Vector3(11, 0.5f, 0.5f)},
      {c, Vector3(-10, 10, 0), Vector3(-10, 2, 0)},  // height 2 with radius 1: top at 2
      {c, Vector3(-5, 1, 0), Vector3(-9, 1, 0)},
  };
  for (const Row& r : rows) {
    Vector3 q = w.ClosestPoint(r.id, r.p);
    EXPECT_NEAR((q - r.expected).magnitude(), 0.0f, 1e-4f) << ToDisplayString(r.p) << " -> " << ToDisplayString(q);
  }
  Bounds bb = w.GetBounds(b);
  // Bounds are along the world axes, so the quarter turn swaps the box's x and z: half of 4 on x,
  // half of 2 on z.
  EXPECT_NEAR(bb.extents.x, 2.0f, 1e-4f);
  EXPECT_NEAR(bb.extents.z, 1.0f, 1e-4f);
  Bounds cb = w.GetBounds(c);
  EXPECT_NEAR(cb.center.y, 1.0f, 1e-4f);
  EXPECT_NEAR(cb.extents.x, 1.0f, 1e-4f);
  EXPECT_NEAR(cb.extents.y, 1.0f, 1e-4f);
  // A mesh collider's closest point is on its surface.
  TestFloor f = BuildTestFloor(w);
  Vector3 onFloor = w.ClosestPoint(f.floor, Vector3(1, 3, -2));
  EXPECT_NEAR((onFloor - Vector3(1, 0, -2)).magnitude(), 0.0f, 1e-4f);
}

}  // namespace
