#pragma once
// Engine-private: the loop resumes routines and runs delayed calls at its phases.
namespace engine::detail {

void RunFixedStepRoutines();  // after each step's contacts
void RunFrameRoutines();      // after Update
void RunDelayedCalls();       // after the frame routines
void RunEndOfFrameRoutines();
void ResetRoutines();         // stops every routine and drops every delayed call

}  // namespace engine::detail
