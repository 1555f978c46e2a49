#pragma once
// The main menu's purchase card (ItemPurchasedUI): built hidden over the menu's tabs.
namespace engine {
class Canvas;
}  // namespace engine
class ItemPurchasedUI;

ItemPurchasedUI* BuildPurchaseCard(engine::Canvas& canvas);
