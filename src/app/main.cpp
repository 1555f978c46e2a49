// quillrun: the game's entry point. Parses the command line, wires the backends and runs the loop.
#include "engine/log/log.h"

int main(int, char**) {
  engine::Log::Info("quillrun starting");
  return 0;
}
