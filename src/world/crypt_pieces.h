#pragma once
// The crypt generator's piece templates, built from the stage data's crypt (stages.json "crypt"):
// each piece an inactive object under the generator with its RsgPiece, its floor mesh (the visual
// under "Children", the collider on the piece itself, on "Ground") and its features. Templates of
// the layers above (pots, chests, the exit door) come by name through StageServices.
#include "engine/core/core.h"

class RsgController;
struct CryptData;
struct CryptPieceData;

struct CryptPieces {
  // Replaces the generator's templates by those of `data`; none when there is no crypt data.
  static void Build(RsgController& rsg, const CryptData* data);
  // One piece's template under `parent`, inactive.
  static engine::GameObject* BuildPiece(const CryptPieceData& piece, const CryptData& data,
                                        engine::Transform* parent);
};
