#pragma once
// Music tracks: read-only records of content/data/music.json in the data registry, each with an
// optional intro clip played once before its looping clip, and the track lists map selection and
// the music choice read.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/enums/map.h"
#include "engine/audio/audio.h"
#include "engine/text/enum.h"

#define QR_MUSICCATEGORY(X) X(Forest, 0) X(Desert, 1) X(Other, 2) X(Graveyard, 3)
QR_ENUM(MusicCategory, int32_t, QR_MUSICCATEGORY)

struct RunConfig;

class MusicTrack {
 public:
  std::string id;                  // the record's name ("forest_theme"), what maps and characters name
  bool isEnabled = true;           // may be used at all
  bool isInJukebox = true;         // listed for selection in map selection
  bool isInRandomPool = false;     // may be drawn as a random "Other" track
  int maxStageCompatibility = 99;  // highest 0-based stage index the map rotation may play it on
  MusicCategory category = MusicCategory::Other;
  std::string trackName;           // display name
  std::string introClip;           // registered clip names; the intro may be empty
  std::string loopClip;

  // The clips, looked up among the registered ones (null when absent).
  engine::AudioClip* intro() const { return introClip.empty() ? nullptr : engine::AudioClip::Find(introClip); }
  engine::AudioClip* loop() const { return loopClip.empty() ? nullptr : engine::AudioClip::Find(loopClip); }

  void LoadToMemory() const;
  // Unloads the intro, and the loop when it is a different clip.
  void UnloadFromMemory() const;
  bool IsLoadedInMemory() const;

  // Orders by category; a missing track sorts first.
  static int CompareTo(const MusicTrack* a, const MusicTrack* b);
};

class MusicUtility {
 public:
  // The next rotation position per map, for the whole process.
  static inline std::map<EMap, int> mapTrackRotation;

  // Every registered, enabled jukebox track, sorted by category (stable: the registry's order within
  // one); empty without the data registry. RunConfig::musicTrackIndex indexes this list.
  static std::vector<std::shared_ptr<const MusicTrack>> GetTracks();
  // The same, limited to the random pool's "Other" tracks.
  static std::vector<std::shared_ptr<const MusicTrack>> GetTracksOther();
  // The registered track of that id; null when none.
  static std::shared_ptr<const MusicTrack> Find(const std::string& id);
  // The stage's track: the map's boss track on the final-boss stage, the picked jukebox track, the
  // character's theme, now and then an "Other" track, else the next of the map's rotation. Defined
  // beside the music controller (fx/audio), which reads the run and the selected character.
  static std::shared_ptr<const MusicTrack> GetMusicTrackToPlay(const RunConfig* runConfig);
};
