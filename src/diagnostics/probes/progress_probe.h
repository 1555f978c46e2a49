#pragma once
// ProbeProgress: plays a tier completion through the challenge tracker and the map progress on a
// throw-away menu progress, writes that progress as compact JSON to the data folder's own
// cache/tmp, reads it back and reports what the re-read progress says. All in one frame; the
// real menu progress, the run's tier, the run timer and the tracker's victory flag are put back
// whatever happens, the file is removed, and the progression file is never written.
#include <string>

#include "engine/routines/routines.h"

class MyPlayer;
class ProbeRegistry;

class ProgressProbe {
 public:
  static constexpr const char* fileName = "quillrun_progress_probe.json";

  static void Register(ProbeRegistry& registry);
  // The probe's file: the data folder's cache/tmp joined with fileName.
  static std::string FilePath();
  static engine::Routine Run(MyPlayer& player);
};
