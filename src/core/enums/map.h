#pragma once
// Maps are flag values so enemy data can list the maps it spawns on. Content-package maps use
// content ids, which are not flags.
#include <cstdint>

#include "engine/text/enum.h"

#define QR_EMAP(X) X(None, 0) X(Forest, 1) X(Desert, 2) X(Hell, 4) X(Graveyard, 8)
QR_ENUM(EMap, int32_t, QR_EMAP)
QR_ENUM_FLAGS(EMap)

#define QR_EMAPTYPE(X) X(Tiles, 0) X(ProceduralMesh, 1)
QR_ENUM(EMapType, int32_t, QR_EMAPTYPE)

// What closes off the edge of a tiled stage.
#define QR_MAPEDGEFILLTYPE(X) X(Island, 0) X(Walls, 1) X(Trees, 2) X(None, 3)
QR_ENUM(MapEdgeFillType, int32_t, QR_MAPEDGEFILLTYPE)

// Which end of a wall a fill piece forms.
#define QR_EFILLTYPE(X) X(Nothing, 0) X(Top, 1) X(Bottom, 2) X(Both, 3)
QR_ENUM(EFillType, int32_t, QR_EFILLTYPE)
