/*
 * Prepares localized text and fonts with two components that share no state. The preloader is
 * polled: Start and each Update resume LoadStringTablesStep, and both a completed load and the
 * timeout end in LoadMain. The prewarmer follows the selected locale: it picks a font, adds the
 * characters found in the listed tables and rebuilds the fallback chain.
 */
#include "ui/framework/boot_preload.h"

#include <algorithm>
#include <set>

#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/text/text.h"

// ---- preloader ----
void LocalizationPreloader::Start() {
  timeoutAtTime = engine::Time::time() + 15.0f;
  LoadStringTablesStep();
}

// Never blocks: it returns while an operation is pending, and initialized_, next_ and pending_ let
// the next call go on from there.
void LocalizationPreloader::LoadStringTablesStep() {
  if (finished_) return;
  if (!initialized_) {
    auto init = engine::Localization::InitializationOperation();
    if (!init->isDone()) return;
    initialized_ = true;
    startedLoadingTablesTime = engine::Time::time();
  }
  // One table is in flight at a time, but tables that are done at once are passed in the same
  // call. An empty list ends the loop on its first pass.
  while (true) {
    if (pending_ && !pending_->isDone()) return;
    pending_.reset();
    if (next_ >= tableNamesToPreload.size()) break;
    pending_ = engine::Localization::GetTableAsync(tableNamesToPreload[next_++]);
  }
  finished_ = true;
  engine::Log::Info("✅ All localization tables preloaded. Elapsed time: {0}", engine::Time::time() - startedLoadingTablesTime);
  LoadMain();
}

void LocalizationPreloader::Update() {
  // Runs before the timeout test, so a load that completes in this frame takes the normal way and
  // logs no error. With Start at 2 s the limit is 17 s, and the first frame later than that gives
  // up waiting.
  LoadStringTablesStep();
  if (startedLoading || engine::Time::time() <= timeoutAtTime) return;
  engine::Log::Error("Localization preloading timed out after 15 seconds. Proceeding to Main Menu without preloading all tables.");
  LoadMain();
}

void LocalizationPreloader::LoadMain() {
  // Loading may still complete after the timeout has called this; the flag keeps the scene from
  // being requested twice.
  if (startedLoading) return;
  startedLoading = true;
  engine::SceneManager::LoadScene(kMainMenuScene);
}

// ---- prewarmer ----
void LocalizationPrewarmer::UseCatalogueFonts() {
  mainFont = engine::Fonts::Find("mainFont");
  notoDefault = engine::Fonts::Find("notoDefault");
  notoJp = engine::Fonts::Find("notoJp");
  notoKo = engine::Fonts::Find("notoKo");
  notoSc = engine::Fonts::Find("notoSc");
  notoTc = engine::Fonts::Find("notoTc");
  notoTh = engine::Fonts::Find("notoTh");
}

// The font pointers must be set by now, since a locale whose font is null is skipped. The current
// locale is handled directly because the event reports later changes only.
void LocalizationPrewarmer::Start() {
  if (const engine::Locale* l = engine::Localization::SelectedLocale()) OnLocaleChanged(*l);
  // The callback holds a handle instead of a bare pointer, so a call after the component is gone
  // finds null and does nothing.
  engine::Handle<LocalizationPrewarmer> self = this;
  token_ = engine::Localization::SelectedLocaleChanged.AddLambda([self](const engine::Locale& l) {
    if (LocalizationPrewarmer* p = self.get()) p->OnLocaleChanged(l);
  });
}

void LocalizationPrewarmer::OnDestroy() { engine::Localization::SelectedLocaleChanged.RemoveToken(token_); }

void LocalizationPrewarmer::OnLocaleChanged(const engine::Locale& locale) {
  if (engine::FontAsset* f = GetFontAsset(locale)) PrewarmFontAsset(f, locale);
}

// Comparing in lower case lets "zh-Hans" match its prefix. The script prefixes also cover longer
// codes such as "zh-Hant-TW", while the region codes must match whole.
engine::FontAsset* LocalizationPrewarmer::GetFontAsset(const engine::Locale& locale) const {
  std::string code = engine::ToLowerAscii(locale.code);
  if (engine::StartsWith(code, "ja")) return notoJp;
  if (engine::StartsWith(code, "ko")) return notoKo;
  if (engine::StartsWith(code, "zh-hans") || code == "zh-cn") return notoSc;
  if (engine::StartsWith(code, "zh-hant") || code == "zh-hk" || code == "zh-tw") return notoTc;
  if (engine::StartsWith(code, "th")) return notoTh;
  return notoDefault;
}

void LocalizationPrewarmer::PrewarmFontAsset(engine::FontAsset* font, const engine::Locale& locale) {
  if (!font || tableNamesToPreload.empty()) return;
  (void)locale;  // the selected locale's tables are the ones the service holds
  // Distinct UTF-16 units of every non-empty value; surrogate halves are no characters a font can
  // add, so only whole code points go to the atlas (the set keeps the request at one).
  std::set<char32_t> units;
  for (const std::string& name : tableNamesToPreload) {
    const engine::StringTable* t = engine::Localization::GetTable(name);
    if (!t) continue;
    for (const auto& [id, entry] : t->entries()) {
      if (!entry.value || entry.value->empty()) continue;
      const std::string& v = *entry.value;
      // No increment here: DecodeUtf8Next moves i past the bytes it has read.
      for (std::size_t i = 0; i < v.size();) {
        uint32_t cp = engine::DecodeUtf8Next(v, i);
        if (cp < 0x10000) units.insert(static_cast<char32_t>(cp));
      }
    }
  }
  if (!units.empty()) {
    std::u32string all(units.begin(), units.end());
    font->TryAddCharacters(all, nullptr);
  }
  SortFallbacks(font);
}

// Builds one ordered list with the language's font ahead of the other distinct fonts, and gives it
// to mainFont as its fallbacks.
void LocalizationPrewarmer::SortFallbacks(engine::FontAsset* font) {
  if (!mainFont || !font) return;
  std::vector<engine::FontAsset*> chain;
  for (engine::FontAsset* f : {notoDefault, notoJp, notoKo, notoSc, notoTc, notoTh})
    if (f && f != font && std::find(chain.begin(), chain.end(), f) == chain.end()) chain.push_back(f);
  chain.insert(chain.begin(), font);
  // The pointer is static, so one success serves later calls and other instances; after a failure
  // the next call tries again. The new font is adopted only once it holds U+00D1 (Ñ).
  if (!uppercaseEnyeFallback && notoDefault && !notoDefault->path().empty()) {
    ++enyeAttempts;
    auto made = engine::FontAsset::CreateFontAsset(notoDefault->path(), 90, 9, engine::GlyphRenderMode::SDF, 256, 256);
    if (made) {
      (*made)->multiAtlas = false;
      (*made)->name = "UppercaseEnye";
      std::u32string miss;
      if ((*made)->TryAddCharacters(std::u32string(U"\u00D1"), &miss)) {
        (*made)->isStatic = true;
        uppercaseEnyeFallback = engine::Fonts::Adopt(std::move(*made));
      }
    }
  }
  if (uppercaseEnyeFallback) {
    chain.insert(chain.begin(), uppercaseEnyeFallback);
    // If mainFont's lookup resolves Ñ to another font, that entry is dropped so that it can't
    // bypass the font now at the head of the chain.
    if (engine::FontAsset* owner = mainFont->LookupOwner(0x00D1); owner && owner != mainFont) mainFont->RemoveLookupEntry(0x00D1);
  }
  mainFont->fallbackFontAssetTable = chain;
  // Each font falls back only to those after it, which rules out cycles within the chain: for A,
  // B, C, A gets B and C, B gets C, and C gets none.
  for (std::size_t i = 0; i < chain.size(); ++i)
    chain[i]->fallbackFontAssetTable.assign(chain.begin() + static_cast<std::ptrdiff_t>(i) + 1, chain.end());
}
