/*
 * Keeps the label, the preview and the run configuration in step with the static index: Flip
 * bounds the step, then UpdateTrack applies it. Start and a chosen map take the same path without
 * a preview.
 */
#include "ui/menus/music_selection_ui.h"

#include "ui/menus/run_config.h"

void MusicSelectionUi::Awake() { A_MapSelected.Add(this, &MusicSelectionUi::OnMapSelected); }

void MusicSelectionUi::OnDestroy() { A_MapSelected.Remove(this, &MusicSelectionUi::OnMapSelected); }

int MusicSelectionUi::NumSongs() const { return static_cast<int>(MusicUtility::GetTracks().size()); }

void MusicSelectionUi::UpdateTrack(bool playTrack) {
  const auto tracks = MusicUtility::GetTracks();
  // The static index can outlast the list it was picked from, so one past the end becomes -1.
  if (index >= static_cast<int>(tracks.size())) index = -1;
  const MusicTrack* track = index >= 0 ? tracks[static_cast<std::size_t>(index)].get() : nullptr;
  if (engine::Label* label = t_trackName.get()) label->SetText(track ? track->trackName : "Random");
  if (playTrack && track) {
    if (MenuMusic::playMusicTrack) MenuMusic::playMusicTrack(*track);
  } else if (MenuMusic::playMenuTrack) {
    MenuMusic::playMenuTrack();
  }
  if (RunConfig* config = mapSelection ? mapSelection() : nullptr) config->musicTrackIndex = index;
}

void MusicSelectionUi::Flip(int dir) {
  const int n = index + dir;
  if (n < -1 || n >= NumSongs()) return;
  index = n;
  UpdateTrack(true);
}
