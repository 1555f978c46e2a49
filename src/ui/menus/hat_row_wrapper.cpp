// The hat row's frame resize, kept apart from the hat row's file: the navigation and tooltip headers
// each declare their own UiUtility and cannot share a file.
#include "ui/menus/navigation.h"

void RefreshHatRowWrapper(const engine::Handle<ButtonTextWrapper>& wrapper) {
  if (ButtonTextWrapper* w = wrapper.get()) w->Refresh();
}
