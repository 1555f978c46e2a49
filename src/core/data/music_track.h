#pragma once
// The music the registry knows, as tracks: a name, whether it is switched on and whether the
// jukebox of map selection offers it. content/data/music.json lists bare names, each an enabled
// jukebox track.
#include <memory>
#include <string>
#include <vector>

struct MusicTrack {
  std::string trackName;
  bool enabled = true;
  bool jukebox = true;
};

class MusicUtility {
 public:
  // The enabled jukebox tracks of the data registry, by name; none without a registry.
  static std::vector<std::shared_ptr<const MusicTrack>> GetTracks();
};
