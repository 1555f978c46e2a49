/*
 * Loads and unloads the clips of a music track and builds the sorted track lists from the data
 * registry. Clips are looked up by name on each call, and both lists come from Filtered.
 */
#include "core/data/music_track.h"

#include <algorithm>

#include "core/data/data_manager.h"

void MusicTrack::LoadToMemory() const {
  if (engine::AudioClip* c = intro()) c->LoadAudioData();
  if (engine::AudioClip* c = loop()) c->LoadAudioData();
}

void MusicTrack::UnloadFromMemory() const {
  engine::AudioClip* i = intro();
  engine::AudioClip* l = loop();
  if (i) i->UnloadAudioData();
  // Intro and loop may name the same clip, which must then be unloaded just once.
  if (l && l != i) l->UnloadAudioData();
}

bool MusicTrack::IsLoadedInMemory() const {
  engine::AudioClip* i = intro();
  engine::AudioClip* l = loop();
  // A clip that is not found counts as loaded, so a track with neither clip reports true and a
  // caller waiting on it is not held up.
  return (!i || i->loadState() == engine::AudioDataLoadState::Loaded) &&
         (!l || l->loadState() == engine::AudioDataLoadState::Loaded);
}

int MusicTrack::CompareTo(const MusicTrack* a, const MusicTrack* b) {
  // Two missing tracks are equal; otherwise the missing one comes first.
  if (!a || !b) return a == b ? 0 : a ? 1 : -1;
  const int ca = static_cast<int>(a->category), cb = static_cast<int>(b->category);
  return ca < cb ? -1 : ca > cb ? 1 : 0;
}

namespace {
std::vector<std::shared_ptr<const MusicTrack>> Filtered(bool otherPool) {
  std::vector<std::shared_ptr<const MusicTrack>> out;
  DataManager* data = DataManager::Instance;
  if (!data) return out;
  for (const auto& t : data->musicTracks) {
    if (!t || !t->isEnabled || !t->isInJukebox) continue;
    // The stricter list needs both the random pool flag and the Other category.
    if (otherPool && (!t->isInRandomPool || t->category != MusicCategory::Other)) continue;
    out.push_back(t);
  }
  // Stable, so tracks of one category keep the registry's order on every call.
  std::stable_sort(out.begin(), out.end(),
                   [](const auto& a, const auto& b) { return MusicTrack::CompareTo(a.get(), b.get()) < 0; });
  return out;
}
}  // namespace

std::vector<std::shared_ptr<const MusicTrack>> MusicUtility::GetTracks() { return Filtered(false); }
std::vector<std::shared_ptr<const MusicTrack>> MusicUtility::GetTracksOther() { return Filtered(true); }

// Looks through all registered tracks, so a disabled or non-jukebox track can still be found by
// id.
std::shared_ptr<const MusicTrack> MusicUtility::Find(const std::string& id) {
  DataManager* data = DataManager::Instance;
  if (!data) return nullptr;
  for (const auto& t : data->musicTracks)
    if (t && t->id == id) return t;
  return nullptr;
}
