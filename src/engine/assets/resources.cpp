// The resource store: shaders and materials of content/resources/ by path, loaded once.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/io/io.h"
#include "engine/json/json.h"
#include "engine/log/log.h"

namespace engine {

namespace {

// Configuration and caches of the process: the folder is set at start-up, and the loaded assets
// are found again by path (a destroyed one reads absent and loads anew).
struct Store {
  // Empty until SetRoot is called; ReadText refuses every path while it is.
  std::string root;
  std::vector<std::pair<std::string, Handle<Shader>>> shaders;
  std::vector<std::pair<std::string, Handle<Material>>> materials;
  std::vector<std::string> reported;  // paths whose failure was logged
};

// The store is allocated once and never deleted, so it can still be used while other statics are
// being destroyed at exit.
Store& S() {
  static Store* s = new Store();
  return *s;
}

// Accepts parts of letters, digits, '_' and '-' joined by single slashes, 200 characters at most.
// No dot passes, so a path carries no extension; ReadText appends it. "ui/panel" passes; "/ui",
// "ui//panel" and "panel.json" do not.
bool ValidPath(std::string_view path) {
  if (path.empty() || path.size() > 200) return false;
  std::size_t start = 0;
  // The <= matters for a trailing slash: "ui/" leaves start at 3, equal to the size, and one more
  // round finds the empty part and refuses it. For "ui" start also becomes 3, past the size of 2,
  // and the loop ends.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    for (char c : part)
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
            c == '-'))
        return false;
    start = end + 1;
  }
  return true;
}

// Null means either that the path is not listed or that its asset is gone; Load treats both alike
// and reads the file again.
template <class T>
T* Cached(std::vector<std::pair<std::string, Handle<T>>>& cache, std::string_view path) {
  for (auto& [p, h] : cache)
    if (p == path) return h.get();
  return nullptr;
}

template <class T>
void Remember(std::vector<std::pair<std::string, Handle<T>>>& cache, std::string_view path, T* asset) {
  for (auto& [p, h] : cache)
    if (p == path) {
      // Reuses the entry of an asset that has since been destroyed, so a path is listed once per
      // cache.
      h = asset;
      return;
    }
  cache.emplace_back(std::string(path), Handle<T>(asset));
}

// Always returns null, so a Load can log and leave in one statement. Later failures on the same
// path stay quiet, even for another reason, until SetRoot clears the list.
template <class T>
T* Refuse(std::string_view path, const std::string& why) {
  std::vector<std::string>& reported = S().reported;
  for (const std::string& p : reported)
    if (p == path) return nullptr;
  reported.emplace_back(path);
  Log::Error("Resources: \"{0}\": {1}", path, why);
  return nullptr;
}

// Failures come back as a message for Load to hand to Refuse, and nothing is logged here. A file
// may hold at most 1 << 20 = 1048576 bytes.
Result<std::string> ReadText(std::string_view path, std::string_view extension) {
  if (S().root.empty()) return Result<std::string>::Fail("no resource folder is set");
  if (!ValidPath(path)) return Result<std::string>::Fail("not a resource path");
  return FileSystem::Current().ReadAllAtMost(S().root + "/" + std::string(path) + std::string(extension),
                                             1 << 20);
}

}  // namespace

void Resources::SetRoot(std::string folder) {
  // Another folder is another store: what was found in the old one is looked up again (and stays
  // alive for whoever holds it).
  S().root = std::move(folder);
  // The caches are keyed by path without the folder, so old entries would otherwise answer for
  // files of the new one.
  S().shaders.clear();
  S().materials.clear();
  S().reported.clear();
}

const std::string& Resources::root() {
  return S().root;
}

// A cached path returns before any check or file access. Only a success is remembered, so a path
// that failed is read again on the next call.
template <>
Shader* Resources::Load<Shader>(std::string_view path) {
  if (Shader* s = Cached(S().shaders, path)) return s;
  auto text = ReadText(path, ".shader");
  if (!text) return Refuse<Shader>(path, text.message());
  auto shader = Shader::Compile(*text, std::string(path) + ".shader");
  if (!shader) return Refuse<Shader>(path, shader.message());
  Remember(S().shaders, path, *shader);
  return *shader;
}

template <>
Material* Resources::Load<Material>(std::string_view path) {
  if (Material* m = Cached(S().materials, path)) return m;
  auto text = ReadText(path, ".json");
  if (!text) return Refuse<Material>(path, text.message());
  auto doc = json::Parse(*text, std::string(path) + ".json");
  if (!doc) return Refuse<Material>(path, doc.message());
  const json::Value& v = *doc;
  // Find is called only on an object; a document of any other type ends in the same refusal as a
  // missing shader.
  const json::Value* shaderPath = v.type() == json::Value::Type::Object ? v.Find("shader") : nullptr;
  if (!shaderPath || shaderPath->type() != json::Value::Type::String)
    return Refuse<Material>(path, "the material names no shader");
  // Goes through the shader cache, so materials naming the same path share one shader. It stays
  // cached even if this material is refused further down.
  Shader* shader = Load<Shader>(shaderPath->AsString());
  if (!shader)
    return Refuse<Material>(path, Format("its shader \"{0}\" did not load", shaderPath->AsString()));
  const json::Value* properties = v.Find("properties");
  if (properties && properties->type() != json::Value::Type::Object)
    return Refuse<Material>(path, "the properties are not an object");
  // Every value is checked before the material is made.
  std::vector<std::pair<int, Vector4>> values;
  if (properties)
    for (const auto& [name, value] : properties->Members()) {
      // The index is kept with the value, so the setting loop below needs no second lookup by
      // name.
      const int index = shader->FindPropertyIndex(name);
      if (index < 0)
        return Refuse<Material>(path, Format("\"{0}\" has no property \"{1}\"", shader->name(), name));
      const ShaderPropertyType type = shader->GetProperty(index).type;
      Vector4 out;
      if (type == ShaderPropertyType::Float && value.IsNumber()) {
        out.x = static_cast<float>(value.AsDouble());
      } else if ((type == ShaderPropertyType::Color || type == ShaderPropertyType::Vector) &&
                 value.type() == json::Value::Type::Array && value.Items().size() == 4) {
        for (int i = 0; i < 4; ++i) {
          const json::Value& n = value.Items()[static_cast<std::size_t>(i)];
          if (!n.IsNumber()) return Refuse<Material>(path, Format("\"{0}\" takes four numbers", name));
          out[i] = static_cast<float>(n.AsDouble());
        }
      } else {
        return Refuse<Material>(path, Format("\"{0}\" does not take that value", name));
      }
      // Tested after the narrowing to float, because a number such as 1e39 is finite as a double
      // but too large for a float.
      for (int i = 0; i < 4; ++i)
        if (!std::isfinite(out[i])) return Refuse<Material>(path, Format("\"{0}\" is not finite", name));
      values.emplace_back(index, out);
    }
  // Nothing below can refuse the file any more, so a bad one never leaves a half-set material
  // behind.
  Material* material = Material::Create(shader);
  // The material is named by the last part of its path: "ui/panel" gives "panel", and a path
  // without a slash is used whole.
  const std::size_t slash = path.rfind('/');
  material->SetName(std::string(slash == std::string_view::npos ? path : path.substr(slash + 1)));
  // The final else can only be a Vector, since the checking loop let through just Float, Color and
  // Vector.
  for (const auto& [index, value] : values) {
    const ShaderProperty& p = shader->GetProperty(index);
    if (p.type == ShaderPropertyType::Float)
      material->SetFloat(p.name, value.x);
    else if (p.type == ShaderPropertyType::Color)
      material->SetColor(p.name, Color(value.x, value.y, value.z, value.w));
    else
      material->SetVector(p.name, value);
  }
  Remember(S().materials, path, material);
  return material;
}

}  // namespace engine
