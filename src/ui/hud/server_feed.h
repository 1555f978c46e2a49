#pragma once
// The HUD's item feed: short notices with an icon (automatic upgrades, the run's finds). The feed's
// drawing has its own issue; the posts are kept so that the HUD and a test can read them.
#include <string>
#include <vector>

#include "engine/core/core.h"

class ServerFeed : public engine::Component {
 public:
  struct Post {
    std::string text;
    float duration = 0;  // seconds
    std::string icon;
  };
  std::vector<Post> posts;  // oldest first

  void SetFeed(const std::string& text, float duration, const std::string& icon) {
    posts.push_back(Post{text, duration, icon});
  }
};
