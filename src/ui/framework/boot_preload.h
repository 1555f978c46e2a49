#pragma once
// The first scene's text preparation: the preloader waits for the localization service, loads the
// listed tables one after another and then loads the main menu (or gives up 15 s after it
// started); the prewarmer puts every character of the language's tables into its font in one
// request and orders the fallback chain with the language's font first.
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/localization/localization.h"
#include "engine/routines/routines.h"
#include "engine/ui/ui.h"

class LocalizationPreloader : public engine::Component {
 public:
  static constexpr const char* kMainMenuScene = "MainMenu";
  std::vector<std::string> tableNamesToPreload;
  float timeoutAtTime = 0;
  float startedLoadingTablesTime = 0;
  bool startedLoading = false;

  void Start() override;
  void Update() override;
  // One resumption of the table loading: waits for the service, then for each table in turn.
  void LoadStringTablesStep();
  void LoadMain();

 private:
  bool initialized_ = false, finished_ = false;
  std::size_t next_ = 0;
  std::shared_ptr<engine::LocalizationOperation> pending_;
};

class LocalizationPrewarmer : public engine::Component {
 public:
  std::vector<std::string> tableNamesToPreload;
  engine::FontAsset* mainFont = nullptr;
  engine::FontAsset *notoDefault = nullptr, *notoJp = nullptr, *notoKo = nullptr, *notoSc = nullptr,
                    *notoTc = nullptr, *notoTh = nullptr;
  static inline engine::FontAsset* uppercaseEnyeFallback = nullptr;  // made once per process

  // The catalogue's fonts by their names (missing ones stay null).
  void UseCatalogueFonts();
  void Start() override;
  void OnDestroy() override;
  void OnLocaleChanged(const engine::Locale& locale);
  engine::FontAsset* GetFontAsset(const engine::Locale& locale) const;
  void PrewarmFontAsset(engine::FontAsset* font, const engine::Locale& locale);
  void SortFallbacks(engine::FontAsset* font);
  int enyeAttempts = 0;

 private:
  uint64_t token_ = 0;
};
