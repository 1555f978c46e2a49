#include "core/data/music_track.h"

#include <algorithm>

#include "core/data/data_manager.h"

std::vector<std::shared_ptr<const MusicTrack>> MusicUtility::GetTracks() {
  std::vector<std::shared_ptr<const MusicTrack>> tracks;
  DataManager* data = DataManager::Instance;
  if (!data) return tracks;
  for (const std::string& name : data->unsortedMusic) {
    auto t = std::make_shared<MusicTrack>();
    t->trackName = name;
    if (t->enabled && t->jukebox) tracks.push_back(std::move(t));
  }
  std::stable_sort(tracks.begin(), tracks.end(), [](const auto& a, const auto& b) { return a->trackName < b->trackName; });
  return tracks;
}
