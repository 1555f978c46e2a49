#pragma once
// An interactable's look drawn by one renderer on its own object. A hover outline takes the
// object's own renderer only, so a look built from parts on child objects is merged onto it.
#include <span>
#include <string>

#include "engine/core/core.h"
#include "engine/math/math.h"
#include "engine/render/render.h"

// Every mesh filter with a renderer in `parts` (their children included) becomes part of one mesh
// on `root`, each source submesh a submesh of its own, placed where it stood relative to the root
// and drawn with its own material. The parts give up their filters and renderers and keep the
// rest (colliders, layers, children). Null when the parts draw nothing.
engine::MeshRenderer* MergeLookOntoRoot(engine::GameObject& root, std::span<engine::GameObject* const> parts,
                                        const std::string& meshName);

// Turns the mesh of the root's own look by `rotation` about the root's origin, in a copy named
// `meshName` (the shared original stays as it is): a look authored upright stood on the root's
// forward axis.
void TurnRootLook(engine::GameObject& root, engine::Quaternion rotation, const std::string& meshName);
