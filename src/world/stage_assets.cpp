/*
 * Turns stages.json into checked records and builds the stage's materials, meshes and template
 * objects from them on demand. Parse reads the sections into a new Document through a Reader that
 * keeps the first error, then checks the names that sections and maps refer to; LoadText swaps the
 * Document in only when all of that passed. The Find functions return pointers into the loaded
 * Document or, for some kinds, into copies added at run time. The Template functions and
 * FindMaterial build an object at its first request and keep a handle in a shared cache, which a
 * new load, Clear or an engine reset empties.
 */
#include "world/stage_assets.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <set>

#include "core/util/my_color_utility.h"
#include "core/util/my_random.h"
#include "world/world_hazards.h"
#include "engine/io/io.h"
#include "engine/audio/audio.h"
#include "engine/json/json.h"
#include "engine/loop/loop.h"
#include "engine/text/text.h"
#include "world/procedural_tile_generation.h"
#include "world/rail.h"

using engine::GameObject;
using engine::Status;
using engine::Vector2;
using engine::Vector3;
using Value = engine::json::Value;

// Piecewise linear between keys, with the end values held outside them; without keys the curve is
// the identity. With keys (0, 0), (0.5, 0.2), (1, 1), t = 0.75 falls in the second segment with f
// = 0.5 and gives 0.2 + 0.8 * 0.5 = 0.6. The keys must be sorted by t.
float HeightCurve::Evaluate(float t) const {
  if (keys.empty()) return t;
  if (t <= keys.front().first) return keys.front().second;
  if (t >= keys.back().first) return keys.back().second;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const auto& a = keys[i - 1];
    const auto& b = keys[i];
    if (t <= b.first) {
      const float span = b.first - a.first;
      // Two keys at the same t would divide by zero; the later key's value is taken instead.
      const float f = span > 0 ? (t - a.first) / span : 1.0f;
      return a.second + (b.second - a.second) * f;
    }
  }
  return keys.back().second;
}

struct MaterialData {
  engine::Color color = engine::Color::white;
  // Kept optional rather than defaulted here, because the fallback is the final colour, which is
  // known only once the material has been read.
  std::optional<engine::Color> midColor;  // a liquid's tint; its colour when not given
  std::string shader = "Quillrun/Standard";
};

// What the document may change about a built-in piece: its edges and its cross flag. The shape
// itself comes from PieceMesh.
struct TileTemplateData {
  std::vector<TileEdge> edges;
  bool cross = false;
};

// The parsed content of stages.json. The maps use std::less<> so that they can be searched with a
// string_view without building a string. Nothing changes a Document after Parse has returned it,
// so pointers into it hold until the next successful load or Clear.
struct StageAssets::Document {
  std::map<std::string, MaterialData, std::less<>> materials;
  std::map<std::string, MapParameters, std::less<>> mapParameters;
  std::map<std::string, NoiseData, std::less<>> noise;
  std::map<std::string, TerrainData, std::less<>> terrain;
  std::map<std::string, StageTilePrefabs, std::less<>> tilePrefabs;
  std::map<std::string, PropData, std::less<>> props;
  std::map<std::string, std::vector<RandomMapObject>, std::less<>> randomObjects;
  std::map<std::string, RailTemplateData, std::less<>> rails;
  PlacementData placement;
  std::map<std::string, GreedShrineData, std::less<>> greedShrines;
  TileTemplateData flatTile, slopeTile, ceilingTile;
  // Only its cross flag is used when the wall template is built; its edges are not.
  TileTemplateData wallLeftCross;
  // Unset when the document has no crypt section, which is allowed.
  std::optional<CryptData> crypt;
};

namespace {

// Null until a load succeeds, so readers must handle having no document. A function-local static
// is built at first use, whatever the order in which other statics are set up.
std::unique_ptr<StageAssets::Document>& Doc() {
  static std::unique_ptr<StageAssets::Document> doc;
  return doc;
}

// Everything made from the document lives until the engine resets.
struct Made {
  uint64_t generation = 0;
  std::map<std::string, engine::Handle<engine::Material>, std::less<>> materials;
  // Keyed by the numeric value of StageAssets::Piece.
  std::map<int, engine::Handle<GameObject>> pieces;
  // Holds both prop templates and marker templates; the markers' keys start with "marker:" so that
  // a marker and a prop may share a name.
  std::map<std::string, engine::Handle<GameObject>, std::less<>> props;
  std::map<std::string, engine::Handle<GameObject>, std::less<>> rails;
  engine::Handle<engine::Mesh> grassQuads;
};

// Process scope (see the header): content maps' copies, beside the loaded document.
struct Copies {
  // Records are stored by value. Materials are held by handle, so a material can be destroyed
  // while its entry stays; AddMaterial looks at the handle for that reason.
  std::map<std::string, MapParameters, std::less<>> mapParameters;
  std::map<std::string, NoiseData, std::less<>> noise;
  std::map<std::string, TerrainData, std::less<>> terrain;
  std::map<std::string, std::vector<RandomMapObject>, std::less<>> randomObjects;
  std::map<std::string, engine::Handle<engine::Material>, std::less<>> materials;
};
Copies& Added() {
  static Copies copies;
  return copies;
}

// The one access point to the cache. The first call also registers the reset hook. The hook calls
// Cache again, which does not register a second time because hooked was set before the
// registration.
Made& Cache() {
  static Made made;
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    engine::Engine::OnReset([] { Cache() = Made(); });
  }
  return made;
}

// ---- Reading ------------------------------------------------------------------------------------

struct Reader {
  // Empty means no failure so far; ok() rests on this alone.
  std::string error;
  bool ok() const { return error.empty(); }
  // Keeps the first failure and ignores later ones, so code may go on checking after an error and
  // the message still names the earliest problem.
  void Fail(const std::string& path, const std::string& what) {
    if (error.empty()) error = "stages.json: " + path + ": " + what;
  }
  // Returns the value itself when it is an object, otherwise records the failure and returns null,
  // so it can stand directly in a condition.
  const Value* Obj(const Value& v, const std::string& path) {
    if (v.type() != Value::Type::Object) {
      Fail(path, "expected an object");
      return nullptr;
    }
    return &v;
  }
  bool Number(const Value& v) {
    return v.type() == Value::Type::Int || v.type() == Value::Type::Float || v.type() == Value::Type::Double;
  }
  // A missing key is no error: out keeps the value it had, which is how the records' defaults
  // survive. The same holds for the other readers below. NaN, infinities and numbers beyond the
  // float range are refused before the cast.
  void Float(const Value& obj, const std::string& path, const char* key, float& out) {
    if (const Value* m = obj.Find(key)) {
      if (!Number(*m)) Fail(path + "." + key, "expected a number");
      else if (!std::isfinite(m->AsDouble()) || std::fabs(m->AsDouble()) > std::numeric_limits<float>::max())
        Fail(path + "." + key, "number out of range");
      else out = static_cast<float>(m->AsDouble());
    }
  }
  void Int(const Value& obj, const std::string& path, const char* key, int& out) {
    if (const Value* m = obj.Find(key)) {
      // Judged by the JSON type and not by the value, so a number parsed as floating point is
      // refused even when it has no fraction.
      if (m->type() != Value::Type::Int) Fail(path + "." + key, "expected a whole number");
      else if (m->AsInt() < std::numeric_limits<int>::min() || m->AsInt() > std::numeric_limits<int>::max())
        Fail(path + "." + key, "number out of range");
      else out = static_cast<int>(m->AsInt());
    }
  }
  void Bool(const Value& obj, const std::string& path, const char* key, bool& out) {
    if (const Value* m = obj.Find(key)) {
      if (m->type() != Value::Type::Bool) Fail(path + "." + key, "expected true or false");
      else out = m->AsBool();
    }
  }
  void String(const Value& obj, const std::string& path, const char* key, std::string& out) {
    if (const Value* m = obj.Find(key)) {
      if (m->type() != Value::Type::String) Fail(path + "." + key, "expected a text");
      else out = m->AsString();
    }
  }
  // Appends to out without clearing it, so the caller passes an empty list. A single entry that is
  // not a text fails the whole list.
  void Strings(const Value& obj, const std::string& path, const char* key, std::vector<std::string>& out) {
    const Value* m = obj.Find(key);
    if (!m) return;
    if (m->type() != Value::Type::Array) return Fail(path + "." + key, "expected a list of texts");
    for (const Value& e : m->Items()) {
      if (e.type() != Value::Type::String) return Fail(path + "." + key, "expected a list of texts");
      out.push_back(e.AsString());
    }
  }
  // Fills exactly n floats. out must already hold n defaults: they stay when the key is missing. A
  // list of another length is an error and is never padded or cut.
  void Vec(const Value& obj, const std::string& path, const char* key, float* out, std::size_t n) {
    const Value* m = obj.Find(key);
    if (!m) return;
    if (m->type() != Value::Type::Array || m->Size() != n) return Fail(path + "." + key, Format("expected {0} numbers", n));
    for (std::size_t i = 0; i < n; ++i) {
      if (!Number(m->At(i))) return Fail(path + "." + key, Format("expected {0} numbers", n));
      out[i] = static_cast<float>(m->At(i).AsDouble());
    }
  }
  template <class E>
  void Enum(const Value& obj, const std::string& path, const char* key, E& out) {
    if (const Value* m = obj.Find(key)) {
      // A value that is not a string takes the same path as an unknown name: both give an empty
      // result and the one message below.
      auto parsed = m->type() == Value::Type::String ? engine::ParseEnumExact<E>(m->AsString()) : std::nullopt;
      if (!parsed) Fail(path + "." + key, "unknown value");
      else out = *parsed;
    }
  }
  template <class... A>
  static std::string Format(const char* f, A&&... a) {
    return engine::Format(f, std::forward<A>(a)...);
  }
};

// Reads a tile's cross flag and edge list. With needsEdges the list must exist and name each of
// the four sides at least once; without it a missing list is fine.
void ReadEdges(Reader& r, const Value& obj, const std::string& path, TileTemplateData& out, bool needsEdges) {
  r.Bool(obj, path, "cross", out.cross);
  const Value* edges = obj.Find("edges");
  if (!edges) {
    if (needsEdges) r.Fail(path + ".edges", "missing");
    return;
  }
  if (edges->type() != Value::Type::Array) return r.Fail(path + ".edges", "expected a list");
  for (std::size_t i = 0; i < edges->Size(); ++i) {
    const std::string ep = path + ".edges[" + std::to_string(i) + "]";
    if (!r.Obj(edges->At(i), ep)) return;
    TileEdge e;
    float d[2] = {0, 0};
    r.Vec(edges->At(i), ep, "direction", d, 2);
    // The direction is read as two floats and truncated to whole cells, so 0.9 becomes 0.
    // Directions other than the four sides are stored too; they just do not count towards the
    // check below.
    e.direction = {static_cast<int>(d[0]), static_cast<int>(d[1])};
    r.Int(edges->At(i), ep, "offsetHeight", e.offsetHeight);
    r.Enum(edges->At(i), ep, "type", e.type);
    out.edges.push_back(e);
  }
  // A list that leaves out, say, (0, -1) fails with that side in the message.
  if (needsEdges)
    for (engine::Vector2Int side : {engine::Vector2Int{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
      if (std::none_of(out.edges.begin(), out.edges.end(), [&](const TileEdge& e) { return e.direction == side; }))
        r.Fail(path + ".edges", Reader::Format("no edge for the side ({0}, {1})", side.x, side.y));
}

// Reads one scatter rule, then checks its values against each other. o comes in with its defaults,
// and these take part in the checks: giving only scaleMin can fail against the default scaleMax.
void ReadRandomObject(Reader& r, const Value& v, const std::string& path, RandomMapObject& o) {
  if (!r.Obj(v, path)) return;
  r.Int(v, path, "amount", o.amount);
  r.Int(v, path, "maxAmount", o.maxAmount);
  r.Float(v, path, "checkRadius", o.checkRadius);
  r.Float(v, path, "scaleMin", o.scaleMin);
  r.Float(v, path, "scaleMax", o.scaleMax);
  r.Float(v, path, "maxSlopeAngle", o.maxSlopeAngle);
  r.Float(v, path, "upOffset", o.upOffset);
  r.Strings(v, path, "templates", o.templates);
  float rot[3] = {0, 0, 0};
  r.Vec(v, path, "randomRotationVector", rot, 3);
  o.randomRotationVector = Vector3(rot[0], rot[1], rot[2]);
  r.Bool(v, path, "alignWithNormal", o.alignWithNormal);
  // After a read error some fields still hold defaults, so comparing them would say nothing about
  // the document.
  if (!r.ok()) return;
  // maxAmount 0 is allowed next to a positive amount because it means a fixed amount (see
  // GetAmount). For example amount 4 with maxAmount 3 is refused, while 4 with 0 places 4.
  if (o.templates.empty()) r.Fail(path + ".templates", "needs at least one template");
  else if (o.scaleMin > o.scaleMax) r.Fail(path + ".scaleMin", "is above scaleMax");
  else if (o.amount < 0) r.Fail(path + ".amount", "must not be negative");
  else if (o.maxAmount > 0 && o.maxAmount < o.amount) r.Fail(path + ".maxAmount", "is below amount");
  else if (o.maxAmount < 0) r.Fail(path + ".maxAmount", "must not be negative");
}

// Reads a vector whose default is given by the caller; the fallback fills the array first, so a
// missing key returns it unchanged.
Vector3 Vec3(Reader& r, const Value& obj, const std::string& path, const char* key, Vector3 fallback) {
  float v[3] = {fallback.x, fallback.y, fallback.z};
  r.Vec(obj, path, key, v, 3);
  return Vector3(v[0], v[1], v[2]);
}

void ReadCryptBox(Reader& r, const Value& v, const std::string& path, CryptBox& b) {
  if (!r.Obj(v, path)) return;
  b.center = Vec3(r, v, path, "center", Vector3::zero);
  b.size = Vec3(r, v, path, "size", Vector3::one);
  b.rotation = Vec3(r, v, path, "rotation", Vector3::zero);
  r.String(v, path, "material", b.material);
  // A missing size is (1, 1, 1) and passes. Zero and negative extents are refused on each axis.
  if (r.ok() && (b.size.x <= 0 || b.size.y <= 0 || b.size.z <= 0)) r.Fail(path + ".size", "must be positive");
}

// Reads one of the frames by which pieces are chained. The frame object is required, but its
// position and yaw may be left out and then keep zero and the frame's default. The result also
// reflects earlier failures, because it returns the reader's overall state.
bool ReadCryptFrame(Reader& r, const Value& piece, const std::string& path, const char* key, CryptFrame& f) {
  const Value* v = piece.Find(key);
  if (!v) {
    r.Fail(path + "." + key, "missing: a piece needs its start and end frames");
    return false;
  }
  if (!r.Obj(*v, path + "." + key)) return false;
  f.position = Vec3(r, *v, path + "." + key, "position", Vector3::zero);
  r.Float(*v, path + "." + key, "yaw", f.yaw);
  return r.ok();
}

// Reads and checks the crypt in a local record and moves it into the document only at the very
// end, so each early return leaves doc.crypt unset. The materials must have been read before,
// since the boxes' material names are looked up in doc.
void ReadCrypt(Reader& r, const Value& v, StageAssets::Document& doc) {
  CryptData crypt;
  r.String(v, "crypt", "material", crypt.material);
  r.String(v, "crypt", "start", crypt.start);
  r.String(v, "crypt", "end", crypt.end);
  r.Strings(v, "crypt", "middle", crypt.middle);
  if (!r.ok()) return;
  // An empty list would leave the generator nothing to draw its middle pieces from.
  if (crypt.middle.empty()) return r.Fail("crypt.middle", "a crypt needs at least one middle piece");
  const Value* pieces = v.Find("pieces");
  if (!pieces || !r.Obj(*pieces, "crypt.pieces")) return r.Fail("crypt.pieces", "missing");
  // The feature kinds a piece may list. A new kind must be added here before a document can use
  // it.
  static const std::set<std::string, std::less<>> kinds = {
      "RsgStart",           "CryptDetectStart",       "DungeonPressurePlate",
      "DungeonSnekSpawner", "InteractableCryptLeave", "Template"};
  for (const auto& [name, pv] : pieces->Members()) {
    const std::string path = "crypt.pieces." + name;
    if (!r.Obj(pv, path)) return;
    CryptPieceData piece;
    piece.name = name;
    const Value* rsg = pv.Find("rsgPiece");
    if (!rsg) return r.Fail(path + ".rsgPiece", "missing: every crypt piece needs an RsgPiece");
    if (!r.Obj(*rsg, path + ".rsgPiece")) return;
    const std::string rp = path + ".rsgPiece";
    r.Bool(*rsg, rp, "mirror", piece.mirror);
    r.Bool(*rsg, rp, "reverse", piece.reverse);
    r.Int(*rsg, rp, "traverseTime", piece.traverseTime);
    if (!ReadCryptFrame(r, *rsg, rp, "start", piece.start) || !ReadCryptFrame(r, *rsg, rp, "end", piece.end))
      return;
    // Left unset when not given, which RsgPiece documents as the lower of the two frames; a
    // default of zero would be taken for a real point.
    if (rsg->Find("lowestPoint")) piece.lowestPoint = Vec3(r, *rsg, rp, "lowestPoint", Vector3::zero);
    if (!r.ok()) return;
    if (piece.traverseTime < 0) return r.Fail(rp + ".traverseTime", "must not be negative");
    // A mirrored piece flips its visual part only, so its frames must lie on the mirror plane.
    auto onPlane = [](const CryptFrame& f) {
      // Folds the yaw so that both directions along z pass: 0, 180 and -180 all give 0, and
      // 179.9995 passes through the upper test, while 90 stays 90 and fails. The tolerance absorbs
      // small rounding in the document.
      const float yaw = std::fmod(std::fabs(f.yaw), 180.0f);
      return std::fabs(f.position.x) < 1e-4f && (yaw < 1e-3f || yaw > 180 - 1e-3f);
    };
    if (piece.mirror && !(onPlane(piece.start) && onPlane(piece.end)))
      return r.Fail(rp + ".mirror", "a mirrored piece needs its frames on x = 0, facing along z");
    // Boxes that are missing or not a list leave piece.boxes empty, which the check after the loop
    // reports.
    if (const Value* boxes = pv.Find("boxes"); boxes && boxes->type() == Value::Type::Array) {
      for (std::size_t i = 0; i < boxes->Size() && r.ok(); ++i) {
        CryptBox b;
        ReadCryptBox(r, boxes->At(i), path + ".boxes[" + std::to_string(i) + "]", b);
        // Pushed even when reading it failed; the loop then stops and the function returns before
        // the piece is stored.
        piece.boxes.push_back(b);
      }
    }
    if (!r.ok()) return;
    if (piece.boxes.empty()) return r.Fail(path + ".boxes", "a piece needs at least one floor box");
    if (const Value* features = pv.Find("features"); features && features->type() == Value::Type::Array) {
      for (std::size_t i = 0; i < features->Size() && r.ok(); ++i) {
        const std::string fp = path + ".features[" + std::to_string(i) + "]";
        const Value& fv = features->At(i);
        if (!r.Obj(fv, fp)) return;
        CryptFeature f;
        r.String(fv, fp, "kind", f.kind);
        f.position = Vec3(r, fv, fp, "position", Vector3::zero);
        r.Float(fv, fp, "yaw", f.yaw);
        f.size = Vec3(r, fv, fp, "size", Vector3::one);
        r.String(fv, fp, "name", f.name);
        // Optional in general and required for a pressure plate below; the optional stays empty
        // when the key is missing, which is what that check looks at.
        if (const Value* blocker = fv.Find("blocker")) {
          CryptBox b;
          ReadCryptBox(r, *blocker, fp + ".blocker", b);
          f.blocker = b;
        }
        if (!r.ok()) return;
        // Checked after the reads, so a feature without a kind arrives here with the default and
        // must still match the set.
        if (!kinds.count(f.kind)) return r.Fail(fp + ".kind", "unknown kind '" + f.kind + "'");
        if (f.kind == "Template" && f.name.empty())
          return r.Fail(fp + ".name", "a template feature names its template");
        if (f.kind == "DungeonPressurePlate" && !f.blocker)
          return r.Fail(fp + ".blocker", "a plate needs its blocker");
        piece.features.push_back(f);
      }
    }
    if (!r.ok()) return;
    crypt.pieces[name] = std::move(piece);
  }
  // Tells whether a piece carries a feature of the given kind; an unknown piece counts as not
  // having it.
  auto has = [&](const std::string& piece, const char* kind) {
    const CryptPieceData* p = crypt.Find(piece);
    return p && std::any_of(p->features.begin(), p->features.end(),
                            [&](const CryptFeature& f) { return f.kind == kind; });
  };
  // The names are resolved only now, after all pieces are in the map, so pieces may be written in
  // any order.
  for (const std::string* n : {&crypt.start, &crypt.end})
    if (!crypt.Find(*n)) return r.Fail("crypt", "unknown piece '" + *n + "'");
  for (const std::string& n : crypt.middle)
    if (!crypt.Find(n)) return r.Fail("crypt.middle", "unknown piece '" + n + "'");
  // The generator keeps a handle to the RsgStart that says where the player enters, and to the end
  // piece's leave door, so these two features are demanded of the pieces that carry them.
  if (!has(crypt.start, "RsgStart")) return r.Fail("crypt.start", "the start piece needs an RsgStart");
  if (!has(crypt.end, "InteractableCryptLeave"))
    return r.Fail("crypt.end", "the end piece needs an InteractableCryptLeave");
  for (const auto& [name, p] : crypt.pieces) {
    // An empty name passes: a box need not name a material. The crypt's own material below has no
    // such freedom.
    auto needMaterial = [&](const std::string& m, const std::string& path) {
      if (!m.empty() && !doc.materials.count(m)) r.Fail(path, "unknown material " + m);
    };
    for (const CryptBox& b : p.boxes) needMaterial(b.material, "crypt.pieces." + name + ".boxes");
    for (const CryptFeature& f : p.features)
      if (f.blocker) needMaterial(f.blocker->material, "crypt.pieces." + name + ".features");
  }
  if (crypt.material.empty() || !doc.materials.count(crypt.material))
    return r.Fail("crypt.material", "unknown material " + crypt.material);
  // The last step: whoever finds doc.crypt set can rely on the checks above having passed.
  doc.crypt = std::move(crypt);
}

// Builds a complete Document or returns null with error set; it does not touch the loaded one. The
// order of sections matters: rails come before placement and materials before the crypt, because
// the later one looks up names in the earlier. The maps' references are checked last, when all
// sections are in.
std::unique_ptr<StageAssets::Document> Parse(std::string_view text, const std::vector<std::shared_ptr<MapData>>& maps,
                                             std::string& error) {
  auto parsed = engine::json::Parse(text, "stages.json");
  if (!parsed) {
    error = parsed.message();
    return nullptr;
  }
  const Value& root = *parsed;
  Reader r;
  auto doc = std::make_unique<StageAssets::Document>();
  if (!r.Obj(root, "(root)")) {
    error = r.error;
    return nullptr;
  }
  // Runs f on each named object of a section and stops at the first failure. A missing section is
  // skipped without error; whatever names something in it then fails in the reference checks.
  auto each = [&](const char* section, const std::function<void(const std::string&, const Value&, const std::string&)>& f) {
    const Value* s = root.Find(section);
    if (!s) return;
    if (!r.Obj(*s, section)) return;
    for (const auto& [name, v] : s->Members()) {
      const std::string path = std::string(section) + "." + name;
      if (r.Obj(v, path)) f(name, v, path);
      if (!r.ok()) return;
    }
  };
  each("materials", [&](const std::string& name, const Value& v, const std::string& path) {
    MaterialData m;
    std::string color;
    r.String(v, path, "color", color);
    // An empty or missing text keeps white instead of being handed to the hex conversion.
    if (!color.empty()) m.color = MyColorUtility::GetHexToColor(color);
    std::string mid;
    r.String(v, path, "midColor", mid);
    if (!mid.empty()) m.midColor = MyColorUtility::GetHexToColor(mid);
    r.String(v, path, "shader", m.shader);
    doc->materials[name] = m;
  });
  each("mapParameters", [&](const std::string& name, const Value& v, const std::string& path) {
    MapParameters p;
    p.name = name;
    r.Float(v, path, "volatility", p.volatility);
    r.Float(v, path, "centerHeightTarget", p.centerHeightTarget);
    r.Float(v, path, "slopeStrength", p.slopeStrength);
    r.Float(v, path, "yOffset", p.yOffset);
    r.Float(v, path, "flatMapBias", p.flatMapBias);
    r.Int(v, path, "size", p.size);
    r.Int(v, path, "scale", p.scale);
    r.Int(v, path, "tileWidth", p.tileWidth);
    r.Int(v, path, "tileHeight", p.tileHeight);
    r.Enum(v, path, "biasStrategy", p.biasStrategy);
    r.Enum(v, path, "heightGenerationStrategy", p.heightGenerationStrategy);
    // These checks run on the values after defaults, so a map that leaves a key out is judged by
    // the record's default.
    if (p.size < 2) r.Fail(path + ".size", "must be at least 2 (the start cell needs a next cell)");
    if (p.scale <= 0) r.Fail(path + ".scale", "must be positive");
    if (p.tileWidth <= 0) r.Fail(path + ".tileWidth", "must be positive");
    if (p.tileHeight <= 0) r.Fail(path + ".tileHeight", "must be positive");
    if (p.heightGenerationStrategy == EHeightGenerationStrategy::Hein)
      r.Fail(path + ".heightGenerationStrategy", "Hein places no tiles; tile stages need Me");
    // Called after the reads because it works on the parameters just filled in; calling it earlier
    // would work from the defaults.
    p.Recompute();
    doc->mapParameters[name] = p;
  });
  each("noise", [&](const std::string& name, const Value& v, const std::string& path) {
    NoiseData n;
    n.name = name;
    r.Float(v, path, "noiseScale", n.noiseScale);
    r.Int(v, path, "octaves", n.octaves);
    r.Float(v, path, "persistance", n.persistance);
    r.Float(v, path, "lacunarity", n.lacunarity);
    r.Float(v, path, "blend", n.blend);
    r.Float(v, path, "blendStrength", n.blendStrength);
    r.Int(v, path, "seed", n.seed);
    float o[2] = {0, 0};
    // The pair goes through a plain array because Vec writes floats; without the key the offset is
    // (0, 0).
    r.Vec(v, path, "offset", o, 2);
    n.offset = Vector2(o[0], o[1]);
    if (n.octaves < 0) r.Fail(path + ".octaves", "must not be negative");
    if (!(n.noiseScale > 0)) r.Fail(path + ".noiseScale", "must be positive");
    doc->noise[name] = n;
  });
  each("terrain", [&](const std::string& name, const Value& v, const std::string& path) {
    TerrainData t;
    t.name = name;
    r.Float(v, path, "uniformScale", t.uniformScale);
    r.Bool(v, path, "useFalloff", t.useFalloff);
    r.Float(v, path, "heightMultiplier", t.heightMultiplier);
    // Optional: without it the curve has no keys and Evaluate returns its input.
    if (const Value* curve = v.Find("heightCurve")) {
      if (curve->type() != Value::Type::Array) r.Fail(path + ".heightCurve", "expected a list of [t, value] keys");
      else
        for (const Value& key : curve->Items()) {
          if (key.type() != Value::Type::Array || key.Size() != 2 || !r.Number(key.At(0)) || !r.Number(key.At(1))) {
            r.Fail(path + ".heightCurve", "expected a list of [t, value] keys");
            break;
          }
          const float kt = static_cast<float>(key.At(0).AsDouble());
          // Strictly ascending, so equal t values fail too. Evaluate searches the keys from the
          // front and relies on this order: keys at 0, 0.6, 0.3 would be refused at the third.
          if (!t.heightCurve.keys.empty() && kt <= t.heightCurve.keys.back().first) {
            r.Fail(path + ".heightCurve", "keys must be in ascending t");
            break;
          }
          t.heightCurve.keys.emplace_back(kt, static_cast<float>(key.At(1).AsDouble()));
        }
    }
    doc->terrain[name] = t;
  });
  each("props", [&](const std::string& name, const Value& v, const std::string& path) {
    PropData p;
    p.name = name;
    r.Enum(v, path, "shape", p.shape);
    float s[3] = {1, 1, 1}, o[3] = {0, 0, 0};
    r.Vec(v, path, "size", s, 3);
    r.Vec(v, path, "offset", o, 3);
    p.size = Vector3(s[0], s[1], s[2]);
    p.offset = Vector3(o[0], o[1], o[2]);
    r.String(v, path, "material", p.material);
    r.Bool(v, path, "collider", p.collider);
    r.String(v, path, "hazard", p.hazard);
    // PropTemplate knows just these two hazards, and any other name would quietly build a harmless
    // prop. Both need the collider: the boulder rolls on it and the cactus hurts through it.
    if (!p.hazard.empty() && p.hazard != "Boulder" && p.hazard != "Cactus")
      r.Fail(path + ".hazard", "unknown hazard " + p.hazard);
    else if (!p.hazard.empty() && !p.collider)
      r.Fail(path + ".hazard", "a " + p.hazard + " needs its collider");
    r.Bool(v, path, "cameraFade", p.cameraFade);
    r.Float(v, path, "showWithin", p.showWithin);
    // The two display options exclude each other through the collider: cameraFade demands one and
    // showWithin above 0 forbids one. A showWithin of 0 leaves the option off.
    if (p.cameraFade && !p.collider)
      r.Fail(path + ".cameraFade", "the camera finds what it fades by its collider");
    else if (p.showWithin < 0)
      r.Fail(path + ".showWithin", "expected a distance of 0 or more");
    else if (p.showWithin > 0 && p.collider)
      r.Fail(path + ".showWithin", "only a decoration without a collider is hidden out of range");
    doc->props[name] = p;
  });
  // Written out instead of using the section helper because the entries here are lists, and the
  // helper accepts objects only.
  if (const Value* lists = root.Find("randomObjects"); lists && r.Obj(*lists, "randomObjects")) {
    for (const auto& [name, v] : lists->Members()) {
      const std::string path = "randomObjects." + name;
      if (v.type() != Value::Type::Array) {
        r.Fail(path, "expected a list of random map objects");
        break;
      }
      // Creates the entry at once, so an empty list is kept as a known name and a stage may refer
      // to it.
      auto& list = doc->randomObjects[name];
      for (std::size_t i = 0; i < v.Size() && r.ok(); ++i) {
        RandomMapObject o;
        ReadRandomObject(r, v.At(i), path + "[" + std::to_string(i) + "]", o);
        list.push_back(o);
      }
      if (!r.ok()) break;
    }
  }
  each("rails", [&](const std::string& name, const Value& v, const std::string& path) {
    RailTemplateData rail;
    rail.name = name;
    r.Float(v, path, "thickness", rail.thickness);
    r.String(v, path, "material", rail.material);
    const Value* points = v.Find("points");
    // One point gives no curve to follow, so two are the minimum.
    if (!points || points->type() != Value::Type::Array || points->Size() < 2)
      return r.Fail(path + ".points", "needs at least two [x, y, z] points");
    for (const Value& p : points->Items()) {
      if (p.type() != Value::Type::Array || p.Size() != 3 || !r.Number(p.At(0)) || !r.Number(p.At(1)) ||
          !r.Number(p.At(2)))
        return r.Fail(path + ".points", "needs at least two [x, y, z] points");
      rail.points.emplace_back(static_cast<float>(p.At(0).AsDouble()), static_cast<float>(p.At(1).AsDouble()),
                               static_cast<float>(p.At(2).AsDouble()));
    }
    // Half of this becomes the distance from the rail's centre line to its faces; at 0 or below
    // the tube would collapse or turn inside out.
    if (rail.thickness <= 0) r.Fail(path + ".thickness", "must be positive");
    doc->rails[name] = rail;
  });
  if (const Value* placement = root.Find("placement"); r.ok() && placement && r.Obj(*placement, "placement")) {
    PlacementData& pd = doc->placement;
    // Without an entry the amount is set to 0 explicitly, because a default RandomMapObject could
    // otherwise still ask for placements.
    if (const Value* e = placement->Find("chargeShrineSpawns"))
      ReadRandomObject(r, *e, "placement.chargeShrineSpawns", pd.chargeShrineSpawns);
    else
      pd.chargeShrineSpawns.amount = 0;
    if (const Value* e = placement->Find("greedShrineSpawns"))
      ReadRandomObject(r, *e, "placement.greedShrineSpawns", pd.greedShrineSpawns);
    else
      pd.greedShrineSpawns.amount = 0;
    r.Int(*placement, "placement", "numRails", pd.numRails);
    r.Strings(*placement, "placement", "rails", pd.rails);
    if (pd.numRails < 0) r.Fail("placement.numRails", "must not be negative");
    // The rails were read above, so an unknown name is caught here and not when a stage tries to
    // place it.
    for (const std::string& n : pd.rails)
      if (r.ok() && !doc->rails.count(n)) r.Fail("placement.rails", "unknown rail " + n);
  } else {
    // Without a placement section neither kind of shrine is placed, the same result as Placement()
    // gives when no document is loaded.
    doc->placement.chargeShrineSpawns.amount = 0;
    doc->placement.greedShrineSpawns.amount = 0;
  }
  each("greedShrines", [&](const std::string& name, const Value& v, const std::string& path) {
    GreedShrineData g;
    g.name = name;
    r.String(v, path, "localizationName", g.localizationName);
    r.Enum(v, path, "stat", g.stat);
    r.Enum(v, path, "modifyType", g.modifyType);
    r.Float(v, path, "modification", g.modification);
    doc->greedShrines[name] = g;
  });
  each("stageTilePrefabs", [&](const std::string& name, const Value& v, const std::string& path) {
    StageTilePrefabs p;
    r.Strings(v, path, "flatTilePrefabs", p.flatTilePrefabs);
    r.Float(v, path, "populateTilesRatio", p.populateTilesRatio);
    r.Strings(v, path, "mapSpecificTilesPrefabs", p.mapSpecificTilesPrefabs);
    r.Int(v, path, "numSpecificTiles", p.numSpecificTiles);
    doc->tilePrefabs[name] = p;
  });
  // Runs after the materials were read, which ReadCrypt needs for its lookups.
  if (const Value* crypt = root.Find("crypt"); r.ok() && crypt && r.Obj(*crypt, "crypt"))
    ReadCrypt(r, *crypt, *doc);
  // The tile templates must each close all four sides.
  if (r.ok()) {
    const Value* tiles = root.Find("tiles");
    if (!tiles || tiles->type() != Value::Type::Object) {
      r.Fail("tiles", "missing");
    } else {
      // All four tile entries must be present. Only the wall may leave out its edges, since it is
      // read for its cross flag.
      auto tile = [&](const char* key, TileTemplateData& out, bool needsEdges) {
        const Value* v = tiles->Find(key);
        if (!v) return r.Fail(std::string("tiles.") + key, "missing");
        if (r.Obj(*v, std::string("tiles.") + key)) ReadEdges(r, *v, std::string("tiles.") + key, out, needsEdges);
      };
      tile("flatTile", doc->flatTile, true);
      tile("slopeTile", doc->slopeTile, true);
      tile("ceilingTile", doc->ceilingTile, true);
      tile("wallLeftCross", doc->wallLeftCross, false);
    }
  }
  // Cross references: every stage must find what it names.
  for (const auto& map : maps) {
    if (!r.ok() || !map || !map->stages) break;
    for (const auto& stage : *map->stages) {
      if (!stage) continue;
      const std::string path = "stage " + stage->name;
      // What a stage must name depends on how its map is made: tile maps need parameters, mesh
      // maps need noise and terrain. Other map types need neither.
      if (map->mapType == EMapType::Tiles) {
        if (stage->mapParameters.empty() || !doc->mapParameters.count(stage->mapParameters))
          r.Fail(path, "a tile stage needs mapParameters defined in stages.json");
      } else if (map->mapType == EMapType::ProceduralMesh) {
        if (stage->proceduralNoiseData.empty() || !doc->noise.count(stage->proceduralNoiseData))
          r.Fail(path, "a noise stage needs proceduralNoiseData defined in stages.json");
        else if (stage->proceduralTerrainData.empty() || !doc->terrain.count(stage->proceduralTerrainData))
          r.Fail(path, "a noise stage needs proceduralTerrainData defined in stages.json");
      }
      // Empty names pass, so a stage fills in just the materials it uses. The field is part of the
      // message because one stage can name many.
      auto needMaterial = [&](const std::string& name, const char* field) {
        if (!name.empty() && !doc->materials.count(name)) r.Fail(path + "." + field, "unknown material " + name);
      };
      for (const auto& m : stage->flatMaterials) needMaterial(m, "flatMaterials");
      needMaterial(stage->m_fillMiddle, "m_fillMiddle");
      needMaterial(stage->m_fillTop, "m_fillTop");
      needMaterial(stage->m_fillMiddleEdge, "m_fillMiddleEdge");
      needMaterial(stage->m_fillTopEdge, "m_fillTopEdge");
      needMaterial(stage->m_stairs, "m_stairs");
      needMaterial(stage->triplanarMaterial, "triplanarMaterial");
      if (!stage->randomMapObjects.empty() && !doc->randomObjects.count(stage->randomMapObjects))
        r.Fail(path + ".randomMapObjects", "unknown random object list " + stage->randomMapObjects);
      // The graveyard's tile stages hold the four coffins whose keys open the crypt door.
      if (map->eMap == EMap::Graveyard && map->mapType == EMapType::Tiles) {
        // The coffin must be the first map-specific tile and the count at least 4; listing it
        // second fails even with a higher count.
        auto it = doc->tilePrefabs.find(stage->name);
        if (it == doc->tilePrefabs.end() || it->second.mapSpecificTilesPrefabs.empty() ||
            it->second.mapSpecificTilesPrefabs.front() != "Coffin" || it->second.numSpecificTiles < 4)
          r.Fail(path, "a graveyard stage places at least four coffins (its map-specific tile \"Coffin\")");
      }
      // Tile prefabs are looked up by the stage's own name, and a stage without an entry is
      // accepted here.
      if (auto it = doc->tilePrefabs.find(stage->name); it != doc->tilePrefabs.end()) {
        for (const auto& n : it->second.flatTilePrefabs)
          if (!doc->props.count(n)) r.Fail(path, "unknown decoration " + n);
        for (const auto& n : it->second.mapSpecificTilesPrefabs)
          if (!doc->props.count(n)) r.Fail(path, "unknown map-specific tile " + n);
      }
      if (!r.ok()) break;
    }
  }
  // The maps' own references are checked in separate passes; a map that leaves the field empty is
  // passed over.
  for (const auto& map : maps)
    if (r.ok() && map && !map->finalStageMaterial.empty() && !doc->materials.count(map->finalStageMaterial))
      r.Fail("map " + map->name + ".finalStageMaterial", "unknown material " + map->finalStageMaterial);
  for (const auto& map : maps)
    if (r.ok() && map && !map->randomObjectsOverride.empty() && !doc->randomObjects.count(map->randomObjectsOverride))
      r.Fail("map " + map->name + ".randomObjectsOverride", "unknown random object list " + map->randomObjectsOverride);
  for (const auto& [name, rail] : doc->rails)
    if (r.ok() && !rail.material.empty() && !doc->materials.count(rail.material))
      r.Fail("rails." + name + ".material", "unknown material " + rail.material);
  // Needs no ok() test of its own: after an earlier failure the reader ignores what this loop
  // adds.
  for (const auto& [name, p] : doc->props)
    if (!p.material.empty() && !doc->materials.count(p.material))
      r.Fail("props." + name + ".material", "unknown material " + p.material);
  // The single gate for the checks above: after any failure the half-checked document is dropped
  // here and the caller keeps what it had.
  if (!r.ok()) {
    error = r.error;
    return nullptr;
  }
  return doc;
}

// ---- Meshes -------------------------------------------------------------------------------------

struct MeshBuilder {
  // Parallel lists: v, n and uv grow together, one entry per corner, and t holds triples of
  // indices into them. Corners are not shared between faces, so each face keeps its own flat
  // normal and texture coordinates.
  std::vector<Vector3> v, n;
  std::vector<Vector2> uv;
  std::vector<int> t;
  // Corners in clockwise order seen from the side they face.
  void Face(std::initializer_list<Vector3> corners) {
    std::vector<Vector3> c(corners);
    // The first three corners give the normal and must not lie on one line. For the flat tile the
    // edges (0, 0, 2) and (2, 0, 2) have the cross product (0, 4, 0), which points up; listing the
    // corners the other way round would turn the face over.
    const Vector3 normal = Vector3::Cross(c[1] - c[0], c[2] - c[0]).normalized();
    const int base = static_cast<int>(v.size());
    for (Vector3 p : c) {
      v.push_back(p);
      n.push_back(normal);
      // Mostly level faces are mapped from above, so x and z from -1 to 1 become 0 to 1. Steep
      // faces use x and z together for u and the height for v. The slope tile's normal has y of
      // about 0.89 and counts as level.
      uv.emplace_back(std::abs(normal.y) > 0.5f ? p.x * 0.5f + 0.5f : p.x * 0.5f + p.z * 0.5f + 0.5f,
                      std::abs(normal.y) > 0.5f ? p.z * 0.5f + 0.5f : p.y);
    }
    // A fan around the first corner: four corners give (0, 1, 2) and (0, 2, 3). This is correct
    // for convex outlines only.
    for (std::size_t i = 1; i + 1 < c.size(); ++i)
      t.insert(t.end(), {base, base + static_cast<int>(i), base + static_cast<int>(i) + 1});
  }
  // Adds the face and then its reverse with own corners and the opposite normal, so it is lit and
  // visible from both sides. A four-sided face costs 8 vertices and 4 triangles.
  void TwoSided(std::initializer_list<Vector3> corners) {
    Face(corners);
    std::vector<Vector3> r(corners);
    std::reverse(r.begin(), r.end());
    const int base = static_cast<int>(v.size());
    const Vector3 normal = Vector3::Cross(r[1] - r[0], r[2] - r[0]).normalized();
    for (Vector3 p : r) {
      v.push_back(p);
      n.push_back(normal);
      uv.emplace_back(p.x * 0.5f + 0.5f, p.y);
    }
    for (std::size_t i = 1; i + 1 < r.size(); ++i)
      t.insert(t.end(), {base, base + static_cast<int>(i), base + static_cast<int>(i) + 1});
  }
  // Hands the collected lists to a new mesh. Normals are set as built and not recalculated; the
  // bounds come last because they depend on the vertices.
  engine::Mesh* Finish(const char* name) {
    engine::Mesh* m = engine::Mesh::Create(name);
    m->SetVertices(v);
    m->SetNormals(n);
    m->SetUVs(0, uv);
    m->SetTriangles(t);
    m->RecalculateBounds();
    return m;
  }
};

// Shapes share one frame: 2 wide from -1 to 1, centred on the origin, one unit of height per
// level. Walls stand in the plane z = 0. The same mesh later serves as the collider shape for
// tiles and walls.
engine::Mesh* PieceMesh(StageAssets::Piece piece) {
  using P = StageAssets::Piece;
  MeshBuilder b;
  switch (piece) {
    case P::FlatTile:
      b.Face({{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}});
      return b.Finish("FlatTile");
    case P::SlopeTile:
      // Rises from 0 at z = -1 to 1 at z = 1. The slope's default edges depend on this: the side
      // (0, 1) is the one with offsetHeight 1.
      b.Face({{-1, 0, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 0, -1}});
      return b.Finish("SlopeTile");
    case P::CeilingTile:
      b.TwoSided({{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}});
      return b.Finish("CeilingTile");
    case P::Stairs:
      for (int i = 0; i < 4; ++i) {
        // Four steps, each 0.5 deep and 0.25 high. The first covers z from -1 to -0.5 with y =
        // 0.25, the last z from 0.5 to 1 with y = 1.
        const float z0 = -1 + 0.5f * static_cast<float>(i), z1 = z0 + 0.5f, y = 0.25f * static_cast<float>(i + 1);
        // Without the extra 0.02 the back edge of a tread would lie exactly on the slope tile's
        // plane, which is 0.25 high at z = -0.5; raised, the step stays clear of it.
        b.Face({{-1, y + 0.02f, z0}, {-1, y + 0.02f, z1}, {1, y + 0.02f, z1}, {1, y + 0.02f, z0}});
        // The riser starts at the height of the step below, without its 0.02, so its foot sits
        // slightly under that tread and leaves no gap.
        b.Face({{-1, y - 0.25f, z0}, {-1, y + 0.02f, z0}, {1, y + 0.02f, z0}, {1, y - 0.25f, z0}});
      }
      return b.Finish("Stairs");
    case P::WallFlat:
      b.TwoSided({{-1, 0, 0}, {-1, 1, 0}, {1, 1, 0}, {1, 0, 0}});
      return b.Finish("WallFlat");
    case P::WallLeftUp:
      // The half of the wall above the diagonal from (-1, 0) to (1, 1): full height at x = -1,
      // nothing at x = 1. WallLeftDown is the other half, and together they cover WallFlat.
      b.TwoSided({{-1, 0, 0}, {-1, 1, 0}, {1, 1, 0}});
      return b.Finish("WallLeftUp");
    case P::WallLeftDown:
      b.TwoSided({{-1, 0, 0}, {1, 1, 0}, {1, 0, 0}});
      return b.Finish("WallLeftDown");
    case P::WallLeftCross:
      // Two triangles that meet at (0, 0.5), each standing on one side edge of the wall; the areas
      // above and below the meeting point stay open.
      b.TwoSided({{-1, 0, 0}, {-1, 1, 0}, {0, 0.5f, 0}});
      b.TwoSided({{1, 0, 0}, {0, 0.5f, 0}, {1, 1, 0}});
      return b.Finish("WallLeftCross");
  }
  // Reached only for a value outside the enumeration; the cases above cover the named pieces.
  return nullptr;
}

const char* PieceName(StageAssets::Piece piece) {
  using P = StageAssets::Piece;
  switch (piece) {
    case P::FlatTile: return "FlatTile";
    case P::SlopeTile: return "SlopeTile";
    case P::CeilingTile: return "CeilingTile";
    case P::Stairs: return "Stairs";
    case P::WallFlat: return "WallFlat";
    case P::WallLeftUp: return "WallLeftUp";
    case P::WallLeftDown: return "WallLeftDown";
    case P::WallLeftCross: return "WallLeftCross";
  }
  return "Piece";
}

// Edges of the built-in tiles when no document is loaded (tests of the generator alone).
TileTemplateData DefaultTile(StageAssets::Piece piece) {
  // Gives a slope a raised far side and two slanted sides, and any other piece four flat sides at
  // height 0. Template starts from this and then lets a loaded document replace parts of it.
  TileTemplateData d;
  if (piece == StageAssets::Piece::SlopeTile) {
    d.edges = {{{0, 1}, 1, ETileEdgeType::Flat},
               {{0, -1}, 0, ETileEdgeType::Flat},
               {{1, 0}, 0, ETileEdgeType::SlopeRight},
               {{-1, 0}, 0, ETileEdgeType::SlopeLeft}};
  } else {
    d.edges = {{{0, 1}, 0, ETileEdgeType::Flat},
               {{0, -1}, 0, ETileEdgeType::Flat},
               {{1, 0}, 0, ETileEdgeType::Flat},
               {{-1, 0}, 0, ETileEdgeType::Flat}};
  }
  d.cross = piece == StageAssets::Piece::WallLeftCross;
  return d;
}

}  // namespace

// ---- StageAssets --------------------------------------------------------------------------------

const StageAssets::Document* StageAssets::Data() { return Doc().get(); }

// Parses first and replaces afterwards, so a document with an error leaves the loaded one and its
// templates in place. On success the cache is emptied as well, because its materials and templates
// were made from the old records. Added copies stay.
Status StageAssets::LoadText(std::string_view text, const std::vector<std::shared_ptr<MapData>>& maps) {
  std::string error;
  auto doc = Parse(text, maps, error);
  if (!doc) return Status::Fail(error);
  Doc() = std::move(doc);
  Cache() = Made();
  return Status::Ok();
}

// A file that cannot be read fails with the path in the message, before anything loaded is
// touched.
Status StageAssets::Load(const std::string& contentFolder, const std::vector<std::shared_ptr<MapData>>& maps) {
  const std::string path = contentFolder + "/data/stages.json";
  auto text = engine::FileSystem::Current().ReadAll(path);
  if (!text) return Status::Fail("Could not read " + path + ": " + text.message());
  return LoadText(*text, maps);
}

// Goes further than a new load: the added copies are dropped too, so pointers obtained from any of
// the Find functions for them end here.
void StageAssets::Clear() {
  Doc().reset();
  Cache() = Made();
  Added() = Copies();
}

// Returns a pointer into the map, or null. It stays valid while other entries come and go, but not
// after its own entry is erased or the map is replaced.
template <class M>
static auto FindIn(const M& map, std::string_view name) -> const typename M::mapped_type* {
  auto it = map.find(name);
  return it == map.end() ? nullptr : &it->second;
}

// A loaded record of that name, else an added copy.
template <class M>
static auto FindLoadedOrAdded(const M StageAssets::Document::*loaded, const M& added, std::string_view name)
    -> const typename M::mapped_type* {
  // The loaded record wins. The Add functions refuse names in use, so both can exist only when a
  // document loaded later brings a name that was added before.
  if (const StageAssets::Document* doc = Doc().get())
    if (auto* found = FindIn(doc->*loaded, name)) return found;
  return FindIn(added, name);
}

const MapParameters* StageAssets::FindMapParameters(std::string_view name) {
  return FindLoadedOrAdded(&Document::mapParameters, Added().mapParameters, name);
}
const NoiseData* StageAssets::FindNoise(std::string_view name) {
  return FindLoadedOrAdded(&Document::noise, Added().noise, name);
}
const TerrainData* StageAssets::FindTerrain(std::string_view name) {
  return FindLoadedOrAdded(&Document::terrain, Added().terrain, name);
}

namespace {
// An empty name counts as taken, which makes the Add functions refuse it: stage fields use the
// empty name for "none".
bool Taken(std::string_view name, bool loaded, bool added) {
  return name.empty() || loaded || added;
}
}  // namespace

// Stores a copy, so the caller's record may change or go away afterwards. The search covers loaded
// and added records at once, which is why the third argument is false; its pointer result converts
// to true when something was found. The next three functions work the same way.
Status StageAssets::AddMapParameters(const MapParameters& parameters) {
  if (Taken(parameters.name, FindMapParameters(parameters.name), false))
    return Status::Fail("map parameters name taken: " + parameters.name);
  Added().mapParameters.emplace(parameters.name, parameters);
  return Status::Ok();
}
Status StageAssets::AddNoise(const NoiseData& noise) {
  if (Taken(noise.name, FindNoise(noise.name), false)) return Status::Fail("noise name taken: " + noise.name);
  Added().noise.emplace(noise.name, noise);
  return Status::Ok();
}
Status StageAssets::AddTerrain(const TerrainData& terrain) {
  if (Taken(terrain.name, FindTerrain(terrain.name), false))
    return Status::Fail("terrain name taken: " + terrain.name);
  Added().terrain.emplace(terrain.name, terrain);
  return Status::Ok();
}
Status StageAssets::AddRandomObjects(const std::string& name, std::vector<RandomMapObject> objects) {
  if (Taken(name, FindRandomObjects(name), false)) return Status::Fail("random objects name taken: " + name);
  // The list is moved in only after the name was accepted.
  Added().randomObjects.emplace(name, std::move(objects));
  return Status::Ok();
}
// Looks at the two sources separately instead of asking FindMaterial, which would create a loaded
// material just to answer. A name whose added material has been destroyed is free again. A null
// material is refused.
Status StageAssets::AddMaterial(const std::string& name, engine::Material* material) {
  const bool loaded = Data() && FindIn(Data()->materials, name);
  auto it = Added().materials.find(name);
  if (!material || Taken(name, loaded, it != Added().materials.end() && it->second.get()))
    return Status::Fail("material name taken: " + name);
  // Assigns instead of using emplace: emplace would leave an existing entry with its dead handle
  // in place.
  Added().materials[name] = material;
  return Status::Ok();
}
// Removes an added copy by kind and name; an unknown name does nothing, and loaded records cannot
// be removed this way. Pointers to the removed record become invalid.
void StageAssets::RemoveCopy(Copy kind, std::string_view name) {
  Copies& c = Added();
  auto erase = [name](auto& map) {
    // Searches first and erases by iterator, since the search accepts a string_view as it is.
    if (auto it = map.find(name); it != map.end()) map.erase(it);
  };
  switch (kind) {
    case Copy::MapParameters:
      erase(c.mapParameters);
      break;
    case Copy::Noise:
      erase(c.noise);
      break;
    case Copy::Terrain:
      erase(c.terrain);
      break;
    case Copy::RandomObjects:
      erase(c.randomObjects);
      break;
    case Copy::Material:
      erase(c.materials);
      break;
  }
}
// Counts entries, so a material that was destroyed but not removed is still included.
int StageAssets::CopyCount() {
  const Copies& c = Added();
  return static_cast<int>(c.mapParameters.size() + c.noise.size() + c.terrain.size() +
                          c.randomObjects.size() + c.materials.size());
}
// Null both without a document and for a stage that has no entry, so callers need one check for
// the two cases.
const StageTilePrefabs* StageAssets::FindTilePrefabs(std::string_view stageName) {
  return Data() ? FindIn(Data()->tilePrefabs, stageName) : nullptr;
}
// Null unless a document with a crypt section is loaded.
const CryptData* StageAssets::Crypt() { return Data() && Data()->crypt ? &*Data()->crypt : nullptr; }
const PropData* StageAssets::FindProp(std::string_view name) { return Data() ? FindIn(Data()->props, name) : nullptr; }
const std::vector<RandomMapObject>* StageAssets::FindRandomObjects(std::string_view name) {
  return FindLoadedOrAdded(&Document::randomObjects, Added().randomObjects, name);
}
const RailTemplateData* StageAssets::FindRail(std::string_view name) {
  return Data() ? FindIn(Data()->rails, name) : nullptr;
}
const GreedShrineData* StageAssets::FindGreedShrine(std::string_view name) {
  return Data() ? FindIn(Data()->greedShrines, name) : nullptr;
}
// Returns a valid reference even without a document: then it is a shared record with both shrine
// amounts set to 0. A reference to the loaded data does not outlive the next load.
const PlacementData& StageAssets::Placement() {
  static const PlacementData kNone = [] {
    PlacementData p;
    p.chargeShrineSpawns.amount = 0;
    p.greedShrineSpawns.amount = 0;
    return p;
  }();
  return Data() ? Data()->placement : kNone;
}

// A maxAmount of 0 returns amount without a draw; otherwise one number is drawn from the shared
// random. With amount 2 and maxAmount 5 the call is Next(2, 6). Turning a fixed amount into a
// range therefore adds a draw and shifts the results of those that follow.
int RandomMapObject::GetAmount() const {
  if (maxAmount == 0) return amount;
  return MyRandom::Get().Next(amount, maxAmount + 1);
}

const std::string& RandomMapObject::Name() const {
  // The empty name is static because the function returns a reference, which must not point to a
  // local.
  static const std::string kNone;
  return templates.empty() ? kNone : templates.front();
}

// Looks at added materials first, then at those already made, and last builds one from the loaded
// record. Repeated calls return the same object while it lives, so users of one name share one
// material and a change to it shows on all of them.
engine::Material* StageAssets::FindMaterial(std::string_view name) {
  if (auto it = Added().materials.find(name); it != Added().materials.end()) return it->second.get();
  Made& made = Cache();
  // The handle is tested as well as the entry: a material destroyed in the meantime is built again
  // and replaces the old entry.
  if (auto it = made.materials.find(name); it != made.materials.end() && it->second.get()) return it->second.get();
  const MaterialData* data = Data() ? FindIn(Data()->materials, name) : nullptr;
  if (!data) return nullptr;
  engine::Material* m = engine::Material::Create(data->shader);
  m->SetName(std::string(name));
  m->SetColor(data->color);
  // Set in every case, so a shader that reads it finds the main colour when the record gave no
  // tint.
  m->SetColor("_MidColor", data->midColor.value_or(data->color));
  m->SetEnableInstancing(true);  // the stage's tiles and props of one material draw in one call
  made.materials[std::string(name)] = m;
  return m;
}

// Three upright quads crossing at the centre, 60 degrees apart, so that the tuft has some width
// from any side. It is built once per cache lifetime: 12 vertices and 6 triangles.
engine::Mesh* StageAssets::GrassQuads() {
  Made& made = Cache();
  if (engine::Mesh* m = made.grassQuads.get()) return m;
  std::vector<Vector3> v;
  std::vector<engine::Vector2> uv;
  std::vector<int> tris;
  constexpr float kHalfWidth = 0.3f, kHeight = 0.5f;
  for (int q = 0; q < 3; ++q) {
    const float a = static_cast<float>(q) * 60.0f * engine::Mathf::Deg2Rad;
    // Half the quad's width along its direction: for q = 1 the angle is 60 degrees and side is
    // about (0.15, 0, 0.26). The quad runs from -side to +side, 0.6 wide, with its foot at y = 0.
    const Vector3 side(std::cos(a) * kHalfWidth, 0, std::sin(a) * kHalfWidth);
    const int base = static_cast<int>(v.size());
    v.insert(v.end(), {side * -1.0f, side, side + Vector3(0, kHeight, 0), side * -1.0f + Vector3(0, kHeight, 0)});
    uv.insert(uv.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // Indices count from the quad's first vertex, so base must be taken before its four corners
    // are added.
    tris.insert(tris.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
  }
  engine::Mesh* m = engine::Mesh::Create("GrassQuads");
  m->SetVertices(v);
  m->SetUVs(0, uv);
  m->SetTriangles(tris);
  m->RecalculateNormals();
  made.grassQuads = m;
  return m;
}

// Builds one shared template per piece kind: mesh, renderer, layer and the component that tells
// the generator what it is. The renderer gets no material here; it is stored in the component so
// that it can be reached later.
GameObject* StageAssets::Template(Piece piece) {
  Made& made = Cache();
  const int key = static_cast<int>(piece);
  if (auto it = made.pieces.find(key); it != made.pieces.end() && it->second.get()) return it->second.get();
  GameObject* go = GameObject::CreateTemplate(PieceName(piece));
  engine::Mesh* mesh = PieceMesh(piece);
  go->AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
  auto* renderer = go->AddComponent<engine::MeshRenderer>();
  const int ground = engine::LayerMask::NameToLayer("Ground");
  // A negative result means there is no such layer; the template then keeps its default one.
  if (ground >= 0) go->SetLayer(ground);
  // Starts with the built-in edges so that the generator also works without a document. A loaded
  // document replaces the data of the three tile kinds completely, but of the crossed wall just
  // the flag.
  TileTemplateData data = DefaultTile(piece);
  if (const Document* d = Data()) {
    if (piece == Piece::FlatTile) data = d->flatTile;
    if (piece == Piece::SlopeTile) data = d->slopeTile;
    if (piece == Piece::CeilingTile) data = d->ceilingTile;
    if (piece == Piece::WallLeftCross) data.cross = d->wallLeftCross.cross;
  }
  switch (piece) {
    case Piece::FlatTile:
    case Piece::SlopeTile:
    case Piece::CeilingTile: {
      go->AddComponent<engine::MeshCollider>()->SetSharedMesh(ToTriangleMesh(*mesh));
      auto* tile = go->AddComponent<ProceduralTile>();
      tile->edges = data.edges;
      tile->renderer = renderer;
      break;
    }
    case Piece::Stairs:
      // Stairs get no collider here, unlike the other pieces, so the steps themselves do not stop
      // or carry anything.
      go->AddComponent<TileStairs>()->renderer = renderer;
      break;
    // The four wall kinds share this branch; cross is true for WallLeftCross by default and can be
    // changed by the document.
    default: {
      go->AddComponent<engine::MeshCollider>()->SetSharedMesh(ToTriangleMesh(*mesh));
      auto* fill = go->AddComponent<FillTile>();
      fill->renderer = renderer;
      fill->cross = data.cross;
      break;
    }
  }
  made.pieces[key] = go;
  return go;
}

// A coloured box that stands in for an object by name. Colour and size count only at the first
// request: later calls with the same name get the template already made, whatever they pass.
GameObject* StageAssets::MarkerTemplate(std::string_view name, engine::Color color, Vector3 size) {
  Made& made = Cache();
  const std::string key = "marker:" + std::string(name);
  if (auto it = made.props.find(key); it != made.props.end() && it->second.get()) return it->second.get();
  GameObject* go = GameObject::CreateTemplate(std::string(name));
  GameObject* visual = GameObject::Create("Visual", &go->transform());
  visual->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(engine::PrimitiveType::Cube);
  // Made directly and not entered among the named materials, so a marker's name cannot hide a
  // material of that name.
  engine::Material* m = engine::Material::Create("Quillrun/Standard");
  m->SetName(std::string(name));
  m->SetColor(color);
  m->SetEnableInstancing(true);
  visual->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(m);
  visual->transform().SetLocalScale(size);
  // The cube is centred on its origin, so raising it by half its height puts its foot on the
  // template's origin: a height of 2 gives y = 1 and a box from 0 to 2.
  visual->transform().SetLocalPosition(Vector3(0, size.y * 0.5f, 0));
  made.props[key] = go;
  return go;
}

// Builds the template of a named prop, or returns null when the document has none. The root stays
// at scale 1 and holds the behaviour, while a child carries mesh, size, offset and collider; a
// placed copy can thus be scaled as a whole without losing the prop's own proportions.
GameObject* StageAssets::PropTemplate(std::string_view name) {
  Made& made = Cache();
  if (auto it = made.props.find(name); it != made.props.end() && it->second.get()) return it->second.get();
  const PropData* p = FindProp(name);
  if (!p) return nullptr;
  GameObject* go = GameObject::CreateTemplate(std::string(name));
  go->SetStatic(true);  // scattered decorations are gathered and batched
  GameObject* visual = GameObject::Create("Visual", &go->transform());
  visual->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::GetPrimitive(p->shape);
  visual->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(FindMaterial(p->material));
  visual->transform().SetLocalScale(p->size);
  visual->transform().SetLocalPosition(p->offset);
  if (p->collider) {
    const int object = engine::LayerMask::NameToLayer("Object");
    if (object >= 0) visual->SetLayer(object);
    // The radius fits the unit sphere mesh; the child's scale then enlarges both alike, so a size
    // of 3 gives a world radius of 1.5.
    if (p->hazard == "Boulder") visual->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
    else visual->AddComponent<engine::BoxCollider>();
  }
  if (p->hazard == "Boulder") {
    // A body that rolls: not batched with the still decorations.
    go->SetStatic(false);
    // The body sits on the root while its collider sits on the child, so the physics moves the
    // whole object and the visual follows.
    auto* body = go->AddComponent<engine::Rigidbody>();
    body->SetMass(4);
    auto* rumble = go->AddComponent<engine::AudioSource>();
    rumble->clip = engine::AudioClip::Find("hell_rumble");
    rumble->loop = true;
    // The loop starts silent; its source is handed to the Boulder below together with the body.
    rumble->volume = 0;
    auto* boulder = go->AddComponent<Boulder>();
    boulder->rb = body;
    boulder->audio = rumble;
  } else if (p->hazard == "Cactus") {
    // Added to the child, because that is the object with the collider.
    visual->AddComponent<DamagePlayerCollider>();
  }
  // An optional hook, skipped when nothing is installed. It runs before the template is cached and
  // once per build, so what it adds is part of the template; a hook installed later does not reach
  // templates made before.
  if ((p->cameraFade || p->showWithin > 0) && dressProp) dressProp(*go, *visual, *p);
  made.props[std::string(name)] = go;
  return go;
}

// Copies the vertices and indices of a render mesh into a collision shape. The shape is
// independent of the mesh afterwards, so later changes to the mesh do not reach it.
std::shared_ptr<const engine::TriangleMesh> ToTriangleMesh(const engine::Mesh& mesh) {
  auto shape = std::make_shared<engine::TriangleMesh>();
  shape->vertices = mesh.vertices();
  for (int i : mesh.triangles()) shape->indices.push_back(static_cast<uint32_t>(i));
  return shape;
}

// Builds a named rail as a square tube along a spline, or returns null for an unknown name. The
// child carries the Rail component, the mesh and the collider, all made from the same spline, so
// what is seen and what is touched agree.
GameObject* StageAssets::RailTemplate(std::string_view name) {
  Made& made = Cache();
  if (auto it = made.rails.find(name); it != made.rails.end() && it->second.get()) return it->second.get();
  const RailTemplateData* data = FindRail(name);
  if (!data) return nullptr;
  // The tag must be registered before SetTag uses it below; the test keeps a second rail from
  // adding it again.
  if (!engine::Tags::Exists("Rail")) engine::Tags::Add("Rail");
  GameObject* go = GameObject::CreateTemplate(std::string(name));
  go->SetStatic(true);
  GameObject* render = GameObject::Create("RailRender", &go->transform());
  render->SetTag("Rail");
  const int railLayer = engine::LayerMask::NameToLayer("Rail");
  if (railLayer >= 0) render->SetLayer(railLayer);
  auto* rail = render->AddComponent<Rail>();
  rail->splineContainer = engine::Spline::ThroughPoints(data->points);
  // A square tube along the spline: the render mesh and the collider the player grinds on.
  const engine::Spline& spline = rail->splineContainer;
  // About one cross-section per half unit: a length of 7.3 gives 14 + 1 = 15 samples and 14
  // segments. The minimum of 2 keeps a very short rail from having no segment and keeps samples -
  // 1 below from being 0.
  const int samples = std::max(2, static_cast<int>(spline.GetLength() / 0.5f) + 1);
  const float h = data->thickness * 0.5f;
  MeshBuilder b;
  Vector3 prevCorners[4];
  for (int i = 0; i < samples; ++i) {
    Vector3 p, tangent, up;
    spline.Evaluate(static_cast<float>(i) / static_cast<float>(samples - 1), p, tangent, up);
    Vector3 side = Vector3::Cross(up, tangent).normalized();
    // Where the rail runs straight up, up and tangent are parallel and their cross product is
    // zero. A fixed direction replaces it, since the corners would otherwise fall together.
    if (side.sqrMagnitude() < 0.5f) side = Vector3::right;
    const Vector3 u = Vector3::Cross(tangent.normalized(), side).normalized();
    // The corners go round the square in order, each half a thickness from the centre along both
    // axes. The loop below joins neighbours, so changing the order would twist the tube's faces.
    const Vector3 corners[4] = {p + (side + u) * h, p + (u - side) * h, p - (side + u) * h, p + (side - u) * h};
    // The first sample has no predecessor and only provides corners; each later one closes four
    // faces to the sample before it. No face is added across the two ends, so the tube stays open
    // there.
    if (i > 0)
      for (int k = 0; k < 4; ++k) {
        // Wraps from the fourth corner back to the first, which closes the tube.
        const int n = (k + 1) % 4;
        b.TwoSided({prevCorners[k], corners[k], corners[n], prevCorners[n]});
      }
    for (int k = 0; k < 4; ++k) prevCorners[k] = corners[k];
  }
  engine::Mesh* mesh = b.Finish(data->name.c_str());
  render->AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
  render->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(FindMaterial(data->material));
  auto* collider = render->AddComponent<engine::MeshCollider>();
  // Uses the finished tube with its faces on both sides, so the collision shape contains both
  // windings as well.
  collider->SetSharedMesh(ToTriangleMesh(*mesh));
  rail->renderCollider = collider;
  made.rails[std::string(name)] = go;
  return go;
}
