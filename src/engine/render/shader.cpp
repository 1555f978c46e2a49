// Shader declarations: both backends read the same parsed declarations, so property lookups,
// defaults and support agree whether or not a GPU is there.
// Index: [Parser] [Registry] [Built-in shaders]
#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "engine/log/log.h"
#include "engine/render/render_internal.h"

namespace engine {

// ---- [Parser] ------------------------------------------------------------------------------------
struct ShaderParser {
  // Fills a fresh Shader from the text and stops at the first error. On failure the shader is left
  // half filled, so the caller must throw it away, as Compile does.
  static Status Parse(Shader& s, std::string_view text, std::string_view source);
};

namespace {

// Splits at spaces, tabs and carriage returns, so declarations in a file with CRLF line ends read
// the same. The words are views into the line and are valid just as long as the shader text is.
// Trailing blanks leave j equal to i, and no empty word is pushed.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// The whole word must be a number: from_chars has to stop at its end, so "1.5f" and "+1" fail, and
// isfinite turns away "inf" and "nan". The format does not depend on the locale.
bool ParseNumber(std::string_view w, float& out) {
  auto r = std::from_chars(w.data(), w.data() + w.size(), out);
  return r.ec == std::errc() && r.ptr == w.data() + w.size() && std::isfinite(out);
}

// Matches case exactly. On a miss `out` keeps its value, which @ztest relies on when its word
// turns out to be a property name.
bool ParseCompare(std::string_view w, CompareFunction& out) {
  static constexpr std::pair<std::string_view, CompareFunction> kNames[] = {
      {"never", CompareFunction::Never},         {"less", CompareFunction::Less},
      {"equal", CompareFunction::Equal},         {"lequal", CompareFunction::LessEqual},
      {"greater", CompareFunction::Greater},     {"notequal", CompareFunction::NotEqual},
      {"gequal", CompareFunction::GreaterEqual}, {"always", CompareFunction::Always}};
  for (const auto& [name, f] : kNames)
    if (w == name) {
      out = f;
      return true;
    }
  return false;
}

// Accepts 1 to 64 ASCII letters, digits and underscores with no leading digit, so the name can
// stand as an identifier in the stage code.
bool ValidName(std::string_view n) {
  if (n.empty() || n.size() > 64) return false;
  for (char c : n)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return !(n[0] >= '0' && n[0] <= '9');
}

}  // namespace

Status ShaderParser::Parse(Shader& s, std::string_view text, std::string_view source) {
  // Lines before the first stage are declarations; after that, each line belongs to the stage
  // opened last. No directive leads back to the header, so declarations must come first.
  enum class Part { Header, Vertex, Fragment } part = Part::Header;
  std::size_t pos = 0;
  int lineNo = 0;
  std::vector<std::string> instanced;
  std::string zTestProperty;
  int zTestLine = 0;
  auto fail = [&](std::string_view why) { return Status::Fail(Format("{0}:{1}: {2}", source, lineNo, why)); };
  // The bound is <= so that a last line without a newline is still read. At the end of the text
  // pos becomes size + 1, which ends the loop.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    std::vector<std::string_view> w = Words(line);
    // Of the directives just @vertex and @fragment are looked for inside a stage. Other lines
    // there that begin with @ go into the stage text unread.
    bool directive = !w.empty() && w[0].size() > 1 && w[0][0] == '@';
    if (directive && w[0] == "@vertex") {
      part = Part::Vertex;
      s.vertex_ += Format("#line {0}\n", lineNo + 1);
      continue;
    }
    if (directive && w[0] == "@fragment") {
      part = Part::Fragment;
      s.fragment_ += Format("#line {0}\n", lineNo + 1);
      continue;
    }
    if (part == Part::Vertex) {
      s.vertex_.append(line);
      s.vertex_ += '\n';
      continue;
    }
    if (part == Part::Fragment) {
      s.fragment_.append(line);
      s.fragment_ += '\n';
      continue;
    }
    // A comment needs a line of its own. In "@blend alpha // x" the extra words count as
    // arguments, and the declaration is refused.
    if (w.empty() || w[0].starts_with("//")) continue;
    if (!directive) return fail(Format("expected a declaration, found \"{0}\"", w[0]));
    std::string_view d = w[0];
    if (d == "@shader") {
      if (w.size() != 2) return fail("@shader takes one name");
      // The name skips ValidName because names such as Hidden/Error contain a slash.
      s.name_ = std::string(w[1]);
    } else if (d == "@property") {
      if (w.size() < 3) return fail("@property takes a name, a type and a default");
      if (!ValidName(w[1])) return fail(Format("bad property name \"{0}\"", w[1]));
      // Property names are unique within a shader, so the index FindPropertyIndex returns stands
      // for one property.
      if (s.FindPropertyIndex(w[1]) >= 0) return fail(Format("property \"{0}\" declared twice", w[1]));
      auto type = ParseEnumExact<ShaderPropertyType>(w[2]);
      if (!type) return fail(Format("unknown property type \"{0}\" (Color, Vector, Float, Texture)", w[2]));
      ShaderProperty p;
      p.name = std::string(w[1]);
      p.type = *type;
      if (*type == ShaderPropertyType::Texture) {
        // The texture's default is optional and falls back to "white"; the other types must spell
        // out their values.
        p.defaultTexture = w.size() > 3 ? std::string(w[3]) : "white";
        if (p.defaultTexture != "white" && p.defaultTexture != "black" && p.defaultTexture != "grey" &&
            p.defaultTexture != "gray" && p.defaultTexture != "bump")
          return fail(Format("unknown default texture \"{0}\"", p.defaultTexture));
      } else {
        // The first three words are the directive, name and type. "@property _Exponent Float 1.5"
        // has 4 words, so 4 - 3 = 1 value; a Color needs 7 words for its 4 values.
        std::size_t want = *type == ShaderPropertyType::Float ? 1 : 4;
        if (w.size() - 3 != want)
          return fail(Format("property \"{0}\" needs {1} default value(s)", p.name, want));
        for (std::size_t i = 0; i < want; ++i) {
          float v;
          if (!ParseNumber(w[3 + i], v)) return fail(Format("bad number \"{0}\"", w[3 + i]));
          p.defaultValue[static_cast<int>(i)] = v;
        }
      }
      s.properties_.push_back(std::move(p));
    } else if (d == "@keyword") {
      if (w.size() < 2) return fail("@keyword takes names");
      for (std::size_t i = 1; i < w.size(); ++i) {
        if (!ValidName(w[i])) return fail(Format("bad keyword \"{0}\"", w[i]));
        s.keywords_.emplace_back(w[i]);
      }
    } else if (d == "@instanced") {
      // The names are just collected here and looked up after the loop, so @instanced may stand
      // above the properties it names.
      for (std::size_t i = 1; i < w.size(); ++i) instanced.emplace_back(w[i]);
    } else if (d == "@buffer") {
      if (w.size() != 2 || !ValidName(w[1])) return fail("@buffer takes one name");
      if (s.FindPropertyIndex(w[1]) >= 0 ||
          std::find(s.buffers_.begin(), s.buffers_.end(), w[1]) != s.buffers_.end())
        return fail(Format("\"{0}\" is declared twice", w[1]));
      s.buffers_.emplace_back(w[1]);
    } else if (d == "@requires") {
      // A stage this renderer lacks is no parse error: supported_ turns false and the rest is
      // still read, so the shader can be registered and found. "instancing" is accepted and
      // changes nothing.
      for (std::size_t i = 1; i < w.size(); ++i) {
        // What this renderer offers: GL 3.3 with instancing and buffers read by the vertex stage; no
        // compute, no geometry stages.
        if (w[i] == "compute" || w[i] == "geometry" || w[i] == "tessellation") s.supported_ = false;
        else if (w[i] != "instancing") return fail(Format("unknown requirement \"{0}\"", w[i]));
      }
    } else if (d == "@queue") {
      float q;
      // Both ends of the range are allowed. ParseNumber has already refused NaN, which would slip
      // through the two comparisons.
      if (w.size() != 2 || !ParseNumber(w[1], q) || q < 0 || q > 5000) return fail("@queue takes 0..5000");
      s.queue_ = ToInt(q);
    } else if (d == "@blend") {
      if (w.size() != 2) return fail("@blend takes off, alpha or additive");
      if (w[1] == "off") s.blend_ = 0;
      else if (w[1] == "alpha") s.blend_ = 1;
      else if (w[1] == "additive") s.blend_ = 2;
      else return fail(Format("unknown blend \"{0}\"", w[1]));
    } else if (d == "@zwrite") {
      if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) return fail("@zwrite takes on or off");
      s.zwrite_ = w[1] == "on";
    } else if (d == "@cull") {
      if (w.size() != 2) return fail("@cull takes back, front or off");
      if (w[1] == "back") s.cull_ = 0;
      else if (w[1] == "front") s.cull_ = 1;
      else if (w[1] == "off") s.cull_ = 2;
      else return fail(Format("unknown cull \"{0}\"", w[1]));
    } else if (d == "@ztest") {
      if (w.size() != 2) return fail("@ztest takes a compare or a Float property");
      // The compare words are tried first, so a property called "less" could not be reached here.
      // Another valid name is kept and checked after the loop, because its @property may come
      // later.
      if (!ParseCompare(w[1], s.zTest_)) {
        if (!ValidName(w[1])) return fail(Format("unknown compare \"{0}\"", w[1]));
        zTestProperty = std::string(w[1]);
        // By the time the name is checked lineNo has run on to the end of the file, so the error
        // message needs the line kept here.
        zTestLine = lineNo;
      }
    } else if (d == "@stencil") {
      float ref;
      // The reference is read as a float, so the floor test is what refuses a fraction such as
      // 1.5.
      if (w.size() != 4 || !ParseNumber(w[1], ref) || ref < 0 || ref > 255 || ref != std::floor(ref))
        return fail("@stencil takes a reference 0..255, a compare and keep, replace or zero");
      if (!ParseCompare(w[2], s.stencilComp_)) return fail(Format("unknown compare \"{0}\"", w[2]));
      if (w[3] == "keep")
        s.stencilPass_ = StencilOp::Keep;
      else if (w[3] == "replace")
        s.stencilPass_ = StencilOp::Replace;
      else if (w[3] == "zero")
        s.stencilPass_ = StencilOp::Zero;
      else
        return fail(Format("unknown stencil operation \"{0}\"", w[3]));
      // Set last, after the four words have been accepted.
      s.stencil_ = true;
      s.stencilRef_ = ToInt(ref);
    } else if (d == "@colormask") {
      if (w.size() != 2) return fail("@colormask takes none, rgb or rgba");
      if (w[1] == "none")
        s.colorMask_ = 0;
      else if (w[1] == "rgb")
        s.colorMask_ = 1;
      else if (w[1] == "rgba")
        s.colorMask_ = 2;
      else
        return fail(Format("unknown colour mask \"{0}\"", w[1]));
    } else {
      return fail(Format("unknown declaration \"{0}\"", d));
    }
  }
  if (s.name_.empty()) return Status::Fail(Format("{0}: no @shader name", source));
  // An @vertex or @fragment line already puts a #line into its text, so an empty string here means
  // that the stage's directive was absent.
  if (s.vertex_.empty() || s.fragment_.empty()) return Status::Fail(Format("{0}: needs @vertex and @fragment stages", source));
  if (!zTestProperty.empty()) {
    int i = s.FindPropertyIndex(zTestProperty);
    if (i < 0 || s.properties_[static_cast<std::size_t>(i)].type != ShaderPropertyType::Float)
      return Status::Fail(
          Format("{0}:{1}: @ztest names no Float property \"{2}\"", source, zTestLine, zTestProperty));
    // The index can be stored because properties_ no longer grows or changes order from here on.
    s.zTestProperty_ = i;
  }
  int count = 0;
  for (const std::string& n : instanced) {
    int i = s.FindPropertyIndex(n);
    if (i < 0) return Status::Fail(Format("{0}: @instanced names undeclared property \"{1}\"", source, n));
    if (s.properties_[static_cast<std::size_t>(i)].type == ShaderPropertyType::Texture)
      return Status::Fail(Format("{0}: texture \"{1}\" cannot vary per instance", source, n));
    // The count is raised before the test, so exactly kMaxInstancedProperties names pass and the
    // next one fails.
    if (++count > render::kMaxInstancedProperties)
      return Status::Fail(Format("{0}: at most {1} properties vary per instance", source, render::kMaxInstancedProperties));
    s.properties_[static_cast<std::size_t>(i)].instanced = true;
  }
  return Status::Ok();
}

// Gives the fixed compare unless @ztest named a property. In that case the value comes from the
// material, but just when the material uses this very shader; with no material or another
// shader's, the declared default counts. The number is taken as the enum's value after rounding,
// so 4.4 gives 4. The range is tested before the rounding: 0.6 and 8.3 both fall back to Less, and
// so does NaN, since the test is written as a negation.
CompareFunction Shader::ZTest(const Material* m) const {
  if (zTestProperty_ < 0) return zTest_;
  const ShaderProperty& p = properties_[static_cast<std::size_t>(zTestProperty_)];
  float v = m && m->shader() == this ? m->GetFloat(p.name) : p.defaultValue.x;
  if (!(v >= 1 && v <= 8)) return CompareFunction::Less;
  return static_cast<CompareFunction>(ToInt(std::round(v)));
}

// A linear search in declaration order that gives -1 for an unknown name. Parse also calls it on
// the half-built shader to find duplicates.
int Shader::FindPropertyIndex(std::string_view propertyName) const {
  for (std::size_t i = 0; i < properties_.size(); ++i)
    if (properties_[i].name == propertyName) return static_cast<int>(i);
  return -1;
}

// ---- [Registry] ----------------------------------------------------------------------------------
namespace {

struct ShaderRegistry {
  // Handles, not owners: a shader that is gone leaves an empty entry, which Find steps over.
  std::vector<Handle<Shader>> shaders;
  std::vector<std::string> propertyIds;
  uint64_t nextRevision = 1;
};

ShaderRegistry& Registry() {
  // The registry is not deleted at exit, so code that runs during static destruction can still use
  // it.
  static ShaderRegistry* r = new ShaderRegistry();
  return *r;
}

}  // namespace

Shader* Shader::Find(std::string_view name) {
  for (const Handle<Shader>& h : Registry().shaders)
    if (Shader* s = h.get(); s && s->name() == name) return s;
  return nullptr;
}

// Numbers names in the order they are first asked for, from 1: the first name gets 1, the second
// 2, and asking again gives the same number. Entries are not removed, so an id keeps its meaning
// for the whole run, and 0 is no name's id.
int Shader::PropertyToID(std::string_view name) {
  auto& ids = Registry().propertyIds;
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == name) return static_cast<int>(i) + 1;
  ids.emplace_back(name);
  return static_cast<int>(ids.size());
}

Result<Shader*> Shader::Compile(std::string_view text, std::string_view source) {
  // Parsing goes into a separate object, so text with an error leaves a registered shader of the
  // same name as it was.
  auto parsed = std::unique_ptr<Shader>(new Shader());
  Status st = ShaderParser::Parse(*parsed, text, source);
  if (!st) return st.error();
  // Taken after the parse succeeded. Each successful compile gets a higher number, so a changed
  // revision tells that the declarations were replaced.
  parsed->revision_ = Registry().nextRevision++;
  // Replacing keeps the one object so materials that point at it see the new declarations.
  if (Shader* existing = Find(parsed->name())) {
    // The copy goes field by field, and the name is left out because Find matched on it. A new
    // Shader field that Parse sets must be added here too, or a recompiled shader keeps the old
    // value.
    existing->properties_ = std::move(parsed->properties_);
    existing->keywords_ = std::move(parsed->keywords_);
    existing->buffers_ = std::move(parsed->buffers_);
    existing->vertex_ = std::move(parsed->vertex_);
    existing->fragment_ = std::move(parsed->fragment_);
    existing->supported_ = parsed->supported_;
    existing->instancing_ = parsed->instancing_;
    existing->queue_ = parsed->queue_;
    existing->blend_ = parsed->blend_;
    existing->zwrite_ = parsed->zwrite_;
    existing->cull_ = parsed->cull_;
    existing->zTest_ = parsed->zTest_;
    existing->zTestProperty_ = parsed->zTestProperty_;
    existing->stencil_ = parsed->stencil_;
    existing->stencilRef_ = parsed->stencilRef_;
    existing->stencilComp_ = parsed->stencilComp_;
    existing->stencilPass_ = parsed->stencilPass_;
    existing->colorMask_ = parsed->colorMask_;
    existing->revision_ = parsed->revision_;
    return existing;
  }
  // Ownership passes to Adopt; the registry keeps just a handle to the result.
  Shader* s = render::Adopt(std::move(parsed));
  Registry().shaders.emplace_back(s);
  return s;
}

// Compiles the folder's .shader files, without going into subfolders. One bad file does not stop
// the others: its message is logged and joined into the returned failure, while the shaders that
// did compile stay registered. A failed Status therefore does not mean that nothing was loaded.
Status Shader::LoadDirectory(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return Status::Fail(Format("shader folder \"{0}\" not found", folder));
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file() && e.path().extension() == ".shader") files.push_back(e.path());
  // Directory order is unspecified. Sorting fixes the load order, and so also which file wins when
  // two declare the same shader name: the later path replaces the earlier one.
  std::sort(files.begin(), files.end());
  std::string failures;
  for (const fs::path& p : files) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened gives empty text, which Compile then refuses for having no
    // @shader name.
    text << in.rdbuf();
    auto r = Compile(text.str(), p.filename().string());
    if (!r) {
      Log::Error("Shader skipped: {0}", r.message());
      if (!failures.empty()) failures += "; ";
      failures += r.message();
    }
  }
  if (!failures.empty()) return Status::Fail(failures);
  return Status::Ok();
}

// ---- [Built-in shaders] --------------------------------------------------------------------------
namespace render {

Shader* ErrorShader() {
  // The handle caches the shader between calls. If the shader has been destroyed get() gives null,
  // and the source is compiled again.
  static Handle<Shader> h;
  if (Shader* s = h.get()) return s;
  auto r = Shader::Compile(R"(@shader Hidden/Error
@vertex
void main() {
  QR_SETUP_INSTANCE();
  gl_Position = qr_ViewProj * (QR_MODEL * vec4(qr_Vertex, 1.0));
}
@fragment
out vec4 qr_FragColor;
void main() { qr_FragColor = vec4(1.0, 0.0, 1.0, 1.0); }
)",
                           "built-in error shader");
  // value() is taken unchecked because the source is the fixed text above; an edit to it must keep
  // it parsing.
  h = r.value();
  return h.get();
}

// The sky: a full-screen triangle at the far plane, coloured by the view ray's height.
Shader* SkyShader() {
  static Handle<Shader> h;
  if (Shader* s = h.get()) return s;
  // The vertex stage needs no vertex data, just three vertex ids: 0, 1 and 2 give the corners
  // (-1,-1), (3,-1) and (-1,3), a triangle that covers the whole screen. With z and w both 1 it
  // lies at depth 1. The fragment stage keeps the exponent at 0.01 or more, so the division stays
  // finite.
  auto r = Shader::Compile(R"(@shader Hidden/SkyGradient
@property _SkyColor Color 0.25 0.45 0.8 1
@property _HorizonColor Color 0.7 0.8 0.9 1
@property _GroundColor Color 0.35 0.33 0.3 1
@property _Exponent Float 1.5
@zwrite off
@cull off
@vertex
out vec3 v_Ray;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
  vec4 far = qr_InverseViewProj * vec4(p, 1.0, 1.0);
  v_Ray = far.xyz / far.w - qr_CameraPos;
  gl_Position = vec4(p, 1.0, 1.0);
}
@fragment
in vec3 v_Ray;
out vec4 qr_FragColor;
void main() {
  float y = normalize(v_Ray).y;
  vec3 c = y >= 0.0 ? mix(_HorizonColor.rgb, _SkyColor.rgb, pow(y, 1.0 / max(_Exponent, 0.01)))
                    : mix(_HorizonColor.rgb, _GroundColor.rgb, pow(-y, 0.5));
  qr_FragColor = vec4(c, 1.0);
}
)",
                           "built-in sky shader");
  h = r.value();
  return h.get();
}

}  // namespace render
}  // namespace engine
