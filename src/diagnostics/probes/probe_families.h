#pragma once
// The stage probe families: each family file registers its probes' factories under the row names
// of the harness's start table. The program installs them at boot, after the harness.

class ProbeFamilies {
 public:
  static void Install();
  // Removes every factory Install registered (a test's own factories of other rows stay).
  static void Uninstall();
};
