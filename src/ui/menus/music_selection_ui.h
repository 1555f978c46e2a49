#pragma once
// The jukebox line of map selection: arrows step through the tracks (no wrap-around), -1 is
// "Random". A step previews the track; choosing a map brings the menu music back and keeps the
// choice, which goes to the run as the configuration's musicTrackIndex. The index is static, so the
// choice survives a return to the menu while the program runs.
#include <functional>
#include <memory>

#include "core/data/music_track.h"
#include "engine/core/core.h"
#include "engine/ui/ui.h"

struct RunConfig;

// The music controller's two calls the jukebox makes. The audio side installs them; until then
// (no controller) nothing plays and the choice is only recorded in the run configuration.
struct MenuMusic {
  static inline std::function<void(const MusicTrack&)> playMusicTrack;
  static inline std::function<void()> playMenuTrack;
};

class MusicSelectionUi : public engine::Component {
 public:
  static inline int index = -1;
  engine::Handle<engine::Label> t_trackName;
  // Map selection's run configuration (set by map selection); none: the index is not handed on.
  std::function<RunConfig*()> mapSelection;
  // Raised by map selection when a map is chosen; the jukebox listens from creation.
  static inline engine::Event<> A_MapSelected;

  void Awake() override;
  void Start() override { UpdateTrack(false); }
  void OnDestroy() override;
  void Flip(int dir);
  void UpdateTrack(bool playTrack);
  int NumSongs() const;

 private:
  void OnMapSelected() { UpdateTrack(false); }
};
