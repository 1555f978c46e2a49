#pragma once
// The stage HUD's guidance parts in our own layout: the objective list and arrow, the minimap, the
// full-map overlay, the input tips and the debug overlay. BuildStageHud places them.
namespace engine {
class GameObject;
}
class MinimapCamera;
class UiManager;

void BuildMapHud(UiManager& ui);
// The player's minimap camera: an orthographic view from above into the texture the HUD corner
// shows, with the player's marker, the rim arrow and enemy icon templates. Once per player.
MinimapCamera* AddMinimapCamera(engine::GameObject& player);
// The layer of the full map's fog plane, which only the map camera draws.
int FullMapLayer();
// The layers only the map cameras draw: every other camera leaves them out.
int MapViewLayersMask();
