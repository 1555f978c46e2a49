#pragma once
// Rules of enemy kinds that run in every enemy's physics step, callable for one enemy on its own.
class Enemy;

class EnemyBehaviour {
 public:
  // A boomer spider closer than Enemy::boomerExplodeDistance to its target, alive and not already
  // dying, is marked to die on the next frame and handed to the effect hub's exploder.
  static void Step(Enemy& enemy);
};
