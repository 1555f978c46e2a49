#pragma once
// Counts of the last frame the renderer built, for benchmarks and tests.

namespace engine {

// The cameras' switches of shader, of material (or property block) and of mesh from one draw to
// the next in the last frame, the first draw of each camera counting all three.
int LastFrameStateChanges();

}  // namespace engine
