#pragma once
// The shrine sweep's movement checks, all within one frame and without letting physics run: the
// movement helpers, a jump pad, a ladder and, with the player camera, a water and a lava volume.
// Each sets the body's velocity to fixed test vectors, reads what the movement code left in it,
// and puts back what it saved; the diagnostic objects it makes are destroyed before it returns.
class MyPlayer;

class ShrineSweepMovement {
 public:
  static void Movement(MyPlayer& player);
  static void JumpPad(MyPlayer& player);
  static void Ladder(MyPlayer& player);
  static void Water(MyPlayer& player);
  static void Lava(MyPlayer& player);

  static constexpr float padForce = 10;
  static constexpr float ladderClimbSpeed = 11;  // the probe's own figure for the expected speed
};
