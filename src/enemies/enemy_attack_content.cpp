/*
 * Turns the JSON list of attacks into EnemySpecialAttack records and hands them to
 * SpecialAttackRegistry. Load finds and reads the file, Parse walks the array, ReadAttack builds
 * one record, and ReadEffect and ReadKindFields fill its nested parts. A reader reports a fault by
 * throwing through Reader::Fail, which Parse turns into a failed Status. Records wait in a local
 * list until the whole text has passed, so a failed parse registers none of them. Kinds have to be
 * in the registry before parsing for their own field rules to apply.
 */
#include "enemies/enemy_attack_content.h"

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/data/record_reader.h"
#include "core/data/data_manager.h"
#include "core/data/enemy_data.h"
#include "core/util/my_color_utility.h"
#include "enemies/enemy_special_attack.h"
#include "engine/io/io.h"
#include "engine/json/json.h"
#include "engine/text/enum.h"
#include "engine/text/text.h"

using engine::Format;
using engine::json::Value;

namespace {

using Reader = RecordReader;
using Fault = RecordFault;

// An empty object still counts as an effect: present is set before any member is looked at.
void ReadEffect(const Reader& r, const std::string& path, const Value& v, EnemySpecialAttack::Effect& out) {
  r.Object(path, v);
  out.present = true;
  for (const auto& [key, member] : v.Members()) {
    const std::string f = path + "." + key;
    if (key == "aliveTime") out.aliveTime = r.NonNegative(f, member);
    else if (key == "scaleDuration") out.scaleDuration = r.NonNegative(f, member);
    else if (key == "color") {
      const std::string text = r.Text(f, member);
      const auto parsed = color_detail::ParseHex(text);
      // Fail has to leave by exception here, because the next line dereferences parsed unchecked.
      if (!parsed) r.Fail(f, Format("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found '{0}'", text));
      out.color = *parsed;
    } else if (key == "scaleCurve") {
      if (member.type() != Value::Type::Array) r.Fail(f, "expected a list of [time, factor] pairs");
      // Set before the loop, so an empty list still yields a scale curve, one without keys.
      out.scaleCurve.property = engine::ClipProperty::LocalScale;
      for (std::size_t i = 0; i < member.Size(); ++i) {
        const std::string k = Format("{0}[{1}]", f, i);
        const Value& pair = member.At(i);
        if (pair.type() != Value::Type::Array || pair.Size() != 2) r.Fail(k, "expected [time, factor]");
        const float time = r.NonNegative(k + "[0]", pair.At(0));
        const float factor = r.Number(k + "[1]", pair.At(1));
        // NonNegative covers the lower bound and this the upper: 1 passes, 1.01 is refused.
        if (time > 1) r.Fail(k + "[0]", "curve times run from 0 to 1");
        // Only a step backwards is refused: after a key at 0.5, another at 0.5 passes and one at
        // 0.4 fails. The empty check guards back() for the first pair.
        if (!out.scaleCurve.keys.empty() && time < out.scaleCurve.keys.back().time)
          r.Fail(k + "[0]", "curve times rise from key to key");
        // One factor scales all three axes: [0.5, 1.2] becomes the key (1.2, 1.2, 1.2) at time
        // 0.5.
        out.scaleCurve.keys.push_back({time, engine::Vector3(factor, factor, factor)});
      }
    } else {
      r.Fail(f, "unknown field");
    }
  }
}

// A registered kind's records give only the kind's own numbers, each by its rule; the numbers of a
// kind that has not registered are read as they stand.
void ReadKindFields(const Reader& r, const std::string& path, const Value& v, const SpecialAttackRegistry::Kind* kind,
                    EnemySpecialAttack& out) {
  using Rule = SpecialAttackRegistry::FieldRule;
  for (const auto& [field, value] : v.Members()) {
    const std::string f = path + "." + field;
    const SpecialAttackRegistry::KindField* declared = nullptr;
    // With a registered kind, declared is non-null past this block; it stays null only when the
    // kind has no registry entry.
    if (kind) {
      for (const SpecialAttackRegistry::KindField& k : kind->fields)
        if (k.name == field) declared = &k;
      if (!declared) r.Fail(f, Format("a {0} has no such field", out.kind));
    }
    // Without a declared rule the JSON type decides: true is read as a flag, 0.3 as a plain
    // number.
    const Rule rule = declared ? declared->rule : (value.type() == Value::Type::Bool ? Rule::Flag : Rule::Number);
    float number = 0;
    // Whatever the rule, the result is stored as a float, so a flag of true ends up as 1 and a
    // count of 3 as 3.0.
    switch (rule) {
      case Rule::Flag: number = r.Flag(f, value) ? 1.0f : 0.0f; break;
      case Rule::Whole: number = static_cast<float>(r.Whole(f, value)); break;
      case Rule::Count: {
        const int n = r.Whole(f, value);
        // This bound is all that separates Count from Whole.
        if (n < 0) r.Fail(f, "expected a count of 0 or more");
        number = static_cast<float>(n);
        break;
      }
      case Rule::NonNegative: number = r.NonNegative(f, value); break;
      case Rule::Number: number = r.Number(f, value); break;
    }
    out.kindFields[field] = number;
  }
}

// Faults are located by list position, such as "[2].attackName", until the name is known, and by
// the name afterwards, as in "BanditAttack.priority".
std::shared_ptr<EnemySpecialAttack> ReadAttack(const Reader& r, const std::string& at, const Value& v) {
  r.Object(at, v);
  auto a = std::make_shared<EnemySpecialAttack>();
  // Looked up ahead of the loop because members may come in any order and each later message needs
  // the name.
  const Value* name = v.Find("attackName");
  if (!name) r.Fail(at + ".attackName", "missing");
  a->attackName = r.Text(at + ".attackName", *name);
  if (a->attackName.empty()) r.Fail(at + ".attackName", "an attack needs a name");
  const std::string path = a->attackName;
  bool hasKind = false, hasKey = false;
  // Points into v and is read after the loop, since "fields" may stand before the "kind" whose
  // rules it needs.
  const Value* fields = nullptr;
  for (const auto& [key, member] : v.Members()) {
    const std::string f = path + "." + key;
    // Already read above; without this skip it would fall through to the unknown-field fault.
    if (key == "attackName") continue;
    if (key == "kind") {
      a->kind = r.Text(f, member);
      if (!SpecialAttackRegistry::IsKnownKind(a->kind)) r.Fail(f, Format("unknown attack kind '{0}'", a->kind));
      hasKind = true;
    } else if (key == "eAttack") {
      const std::string text = r.Text(f, member);
      auto parsed = engine::ParseEnumExact<EEnemyAttack>(text);
      if (!parsed) r.Fail(f, Format("unknown attack key '{0}'", text));
      a->eAttack = *parsed;
      hasKey = true;
    } else if (key == "isEnabled") a->isEnabled = r.Flag(f, member);
    else if (key == "priority") a->priority = r.Whole(f, member);
    else if (key == "attackChargeTime") a->attackChargeTime = r.NonNegative(f, member);
    else if (key == "attackRadius") a->attackRadius = r.NonNegative(f, member);
    else if (key == "attackCooldown") a->attackCooldown = r.NonNegative(f, member);
    else if (key == "attackCooldownMax") a->attackCooldownMax = r.NonNegative(f, member);
    else if (key == "initialCooldown") a->initialCooldown = r.NonNegative(f, member);
    else if (key == "duration") a->duration = r.NonNegative(f, member);
    else if (key == "nextSpecialAttackCooldown") a->nextSpecialAttackCooldown = r.NonNegative(f, member);
    else if (key == "triggerDistance") a->triggerDistance = r.NonNegative(f, member);
    else if (key == "endLag") a->endLag = r.NonNegative(f, member);
    else if (key == "damageMultiplier") a->damageMultiplier = r.NonNegative(f, member);
    else if (key == "fields") {
      r.Object(f, member);
      fields = &member;
    } else if (key == "effect") ReadEffect(r, f, member, a->effect);
    else r.Fail(f, "unknown field");
  }
  // Kind and key have no usable default, so their absence is a fault, unlike the other members.
  if (!hasKind) r.Fail(path + ".kind", "missing: the attack object's kind");
  if (!hasKey) r.Fail(path + ".eAttack", "missing: the attack's key");
  // Null is allowed here: a kind can pass IsKnownKind and still have no registry entry, in which
  // case its numbers are read without declared rules.
  const SpecialAttackRegistry::Kind* kind = SpecialAttackRegistry::FindKind(a->kind);
  if (fields) ReadKindFields(r, path + ".fields", *fields, kind, *a);
  // Runs after the loop so that a charge time left at its default is tested too. The negated form
  // also refuses NaN.
  if (kind && kind->dividesByChargeTime && !(a->attackChargeTime > 0))
    r.Fail(path + ".attackChargeTime", Format("a {0} needs a charge time above 0", a->kind));
  return a;
}

}  // namespace

engine::Status EnemyAttackContent::Parse(std::string_view text, std::string_view source, const DataManager* data) {
  const std::string file(source);
  // Syntax errors come back as a result instead of an exception, so they are handled before the
  // try block.
  auto doc = engine::json::Parse(text, file);
  if (!doc) return engine::Status::Fail(doc.message());
  const Reader r(file);
  // Declared outside the try block because registration happens after it.
  std::vector<std::shared_ptr<EnemySpecialAttack>> read;
  try {
    if (doc->type() != Value::Type::Array) r.Fail("(file)", "expected a list of attacks");
    std::set<std::string, std::less<>> names;
    for (std::size_t i = 0; i < doc->Size(); ++i) {
      auto attack = ReadAttack(r, Format("[{0}]", i), doc->At(i));
      // Catches duplicates within this text only; insert reports false when the name was already
      // taken.
      if (!names.insert(attack->attackName).second) r.Fail(attack->attackName, "a second attack of that name");
      read.push_back(std::move(attack));
    }
    // Names are matched against this text alone, so an attack registered earlier does not satisfy
    // an enemy kind. With an empty list, an enemy kind that names even one attack fails.
    if (data) {
      for (const auto& [kind, enemy] : data->enemyData) {
        for (const std::string& name : enemy->specialAttacks)
          if (!names.count(name))
            r.Fail(std::string(engine::EnumName(kind)) + ".specialAttacks",
                   Format("the enemy kind names the attack '{0}', which is not in this file", name));
      }
    }
  } catch (const Fault& f) {
    return engine::Status::Fail(f.what());
  }
  // Sound: register.
  for (auto& attack : read) SpecialAttackRegistry::Register(std::move(attack));
  return engine::Status::Ok();
}

engine::Status EnemyAttackContent::Load(const std::filesystem::path& contentDir, const DataManager* data) {
  const std::filesystem::path file = contentDir / "data" / "enemy_attacks.json";
  std::error_code ec;
  // The error_code overload does not throw, and a failed lookup counts as absent. Returning here
  // also skips the check of the enemy kinds' attack names.
  if (!std::filesystem::exists(file, ec)) return engine::Status::Ok();
  auto text = engine::FileSystem::Current().ReadText(file.string());
  if (!text) return engine::Status::Fail(Format("{0}: {1}", file.string(), text.message()));
  // Messages about the content carry this fixed relative name, while a read failure above shows
  // the real path.
  return Parse(*text, "content/data/enemy_attacks.json", data);
}
