#include "run/boot/boot_scene.h"

#include <memory>

#include "run/boot/always_manager.h"
#include "core/data/data_manager.h"
#include "core/input/my_input_manager.h"
#include "core/time/late_fixed_update.h"
#include "engine/core/core.h"
#include "progression/saves/save_manager.h"
#include "progression/steam/steam_manager.h"

void RegisterBootScene(const std::string& contentDir) {
  engine::SceneManager::Register(kBootScene, [contentDir] {
    engine::GameObject* input = engine::GameObject::Create("InputManager");
    input->SetActive(false);
    input->AddComponent<MyInputManager>();
    LateFixedUpdate::CreateInScene();
    engine::GameObject* events = engine::GameObject::Create("EventSystem");
    events->SetActive(false);
    engine::GameObject* root = engine::GameObject::Create("AlwaysManager");
    engine::DontDestroyOnLoad(root);
    engine::DontDestroyOnLoad(input);
    engine::DontDestroyOnLoad(events);
    // Configured before it wakes: the root runs its whole boot in Awake.
    root->SetActive(false);
    AlwaysManager* always = root->AddComponent<AlwaysManager>();
    always->saveManager = std::make_shared<SaveManager>();
    always->dataManager = std::make_shared<DataManager>();
    always->contentDir = contentDir;
    always->steamManager = std::make_shared<SteamManager>();
    always->inputManagerObject = input;
    always->eventSystem = events;
    root->SetActive(true);
  });
}
