// The resource store: the outline's materials as the program ships them, one load per path, and
// paths and files it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/assets.h"
#include "engine/core/core.h"
#include "engine/render/render.h"
#include "support/temp_folder.h"

namespace engine {
namespace {

// The resource root is static, so each test saves it and puts it back. Otherwise a test that
// points it at its temporary folder would leave later tests without the shipped files.
class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override { shipped = Resources::root(); }
  void TearDown() override { Resources::SetRoot(shipped); }
  // Takes a path relative to the temporary folder and creates its parent folders first, because an
  // ofstream does not. The stream is a temporary, so the file is flushed and closed when the
  // statement ends and can be read at once.
  void Write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(folder / name).parent_path());
    std::ofstream(folder / name) << text;
  }
  std::string shipped;
  testsupport::TempFolder folder;
};

TEST_F(ResourcesTest, TheShippedOutlineMaterialsLoadOnceWithTheirShadersProperties) {
  Material* mask = Resources::Load<Material>("materials/OutlineMask");
  Material* fill = Resources::Load<Material>("materials/OutlineFill");
  ASSERT_NE(mask, nullptr);
  ASSERT_NE(fill, nullptr);
  // The name is the last part of the path, without the folder.
  EXPECT_EQ(mask->name(), "OutlineMask");
  EXPECT_TRUE(mask->HasProperty("_ZTest"));
  for (const char* p : {"_ZTest", "_OutlineWidth", "_OutlineColor"}) EXPECT_TRUE(fill->HasProperty(p)) << p;
  // The mask marks the stencil buffer and must not paint: with colour writes on, it would show up
  // in the picture itself.
  EXPECT_TRUE(mask->shader()->stencil());
  EXPECT_FALSE(mask->shader()->colorWrite());
  EXPECT_EQ(Resources::Load<Material>("materials/OutlineMask"), mask) << "kept by path";
}

TEST_F(ResourcesTest, BadPathsMissingFilesAndUnknownPropertiesAreRefused) {
  // The smallest shader that will do: one colour property, white by default, and two empty stages.
  Write("shaders/Flat.shader",
        "@shader Test/Flat\n@property _Tint Color 1 1 1 1\n@vertex\nvoid main() {}\n@fragment\nvoid main() "
        "{}\n");
  // Shaders are referred to by their path under the root without the extension, not by the
  // "Test/Flat" they declare.
  Write("materials/Good.json", R"({"shader": "shaders/Flat", "properties": {"_Tint": [0.5, 0.25, 1, 1]}})");
  Write("materials/Unknown.json", R"({"shader": "shaders/Flat", "properties": {"_Nope": 1}})");
  // "_Tint" is declared as a colour, so a single number does not fit it.
  Write("materials/WrongType.json", R"({"shader": "shaders/Flat", "properties": {"_Tint": 2}})");
  Write("materials/NoShader.json", R"({"properties": {}})");
  Write("materials/LostShader.json", R"({"shader": "shaders/Gone"})");
  // A valid material outside the materials folder. The refusal of "materials/../secret" below is
  // therefore about the path, not the content.
  Write("secret.json", R"({"shader": "shaders/Flat"})");
  Resources::SetRoot(folder.path() + "/store");
  // The file exists, but not under this root. The miss must not be remembered either, since the
  // same path has to load once the root is right.
  EXPECT_EQ(Resources::Load<Material>("materials/Good"), nullptr) << "another folder";
  Resources::SetRoot(folder.path());
  Material* good = Resources::Load<Material>("materials/Good");
  ASSERT_NE(good, nullptr);
  // Differs from the shader's default of 1 1 1 1, so the value must come from the material file.
  EXPECT_EQ(good->GetColor("_Tint"), Color(0.5f, 0.25f, 1, 1));
  // "materials//Good" would reach the file that has just loaded on a common file system, so the
  // path's spelling has to be checked before any file is opened.
  for (const char* path : {"materials/Unknown", "materials/WrongType", "materials/NoShader",
                           "materials/LostShader", "materials/Missing", "materials/../secret", "/secret",
                           "materials//Good", "", "materials/.", "materials/Go od"})
    EXPECT_EQ(Resources::Load<Material>(path), nullptr) << "\"" << path << "\"";
}

}  // namespace
}  // namespace engine
