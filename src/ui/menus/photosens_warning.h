#pragma once
// The photosensitivity notice: shown once at start-up until the player accepts it. It fades in
// half a second after the saves loaded, then shows its accept button 0.8 s later and hovers it.
#include <functional>
#include <optional>

#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/ui/ui.h"
#include "ui/framework/my_button.h"

// The saves, which live above this layer; the run layer installs them at boot.
struct PhotosensSaves {
  std::function<bool()> loaded;                   // the saves finished loading
  std::function<std::optional<bool>()> accepted;  // none without a settings model
  std::function<void()> acceptAndSave;            // stores the acceptance and writes the file
  engine::Event<>* savesLoaded = nullptr;         // raised when the saves load
};

class PhotosensWarning : public engine::Component {
 public:
  engine::Handle<engine::GameObject> window;
  engine::Handle<engine::CanvasGroup> cg;
  engine::Handle<MyButton> btn;

  static inline PhotosensSaves saves;

  void Start() override;
  void OnDestroy() override;
  void Update() override;
  void OnSavesLoaded();
  void Confirm();
  bool showing() const { return phase_ != Phase::Idle && phase_ != Phase::Done; }

 private:
  enum class Phase : uint8_t { Idle, Waiting, Fading, Holding, Done };
  Phase phase_ = Phase::Idle;
  float elapsed_ = 0;
  uint64_t token_ = 0;
};
