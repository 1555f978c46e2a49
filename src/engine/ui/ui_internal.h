#pragma once
// UI-module private state: live canvases and selectables, the marked layout roots and the frame
// counters the tests read.
#include <vector>

#include "engine/ui/ui.h"

namespace engine::ui::detail {

struct State {
  std::vector<Canvas*> canvases;          // creation order
  std::vector<Selectable*> selectables;   // enabled ones, creation order
  std::vector<Handle<RectTransform>> dirtyLayouts;
  std::vector<EventSystem*> eventSystems;  // enabled ones
  int64_t rebuilds = 0;
  // Scratch kept between frames.
  std::vector<UiVertexQuad> quads;
  std::vector<RectTransform*> children;
};

State& S();

// Removes one pointer from a list, keeping the order.
template <class T>
void Erase(std::vector<T*>& list, const T* item) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == item) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

// Stable insertion sort by sorting order: std::stable_sort would allocate a buffer every frame.
inline void SortBySortingOrder(std::vector<Canvas*>& list) {
  for (std::size_t i = 1; i < list.size(); ++i) {
    Canvas* c = list[i];
    std::size_t j = i;
    for (; j > 0 && list[j - 1]->sortingOrder > c->sortingOrder; --j) list[j] = list[j - 1];
    list[j] = c;
  }
}

// Marks the layout that contains the object's rect (its own group, or the nearest above).
void MarkLayoutOf(const GameObject& object);
// Registers the outline of every label and image change (bumped on SetText and the like).
void ResetState();

}  // namespace engine::ui::detail
