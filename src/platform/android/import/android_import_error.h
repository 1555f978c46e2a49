#pragma once
// The one failure of the desktop-data import: outside data that is not what the importer accepts.
// Its message is the fixed English text the hand-over logs after its prefix.
#include <stdexcept>

struct AndroidInvalidDataError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
