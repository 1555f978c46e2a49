/*
 * Runs the ordered map and set through the same scripts of adds, removes and clears, and checks
 * that both enumerate by slot, with the last freed slot filled first. Further tests check that
 * writing to an existing key leaves its place alone and that OrderByKeys sorts stably while asking
 * for each key once. Each test builds its own containers, so no state passes between them.
 */
#include "engine/core/containers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each row is a script of "+k" (add), "-k" (remove) and "c" (clear) on keys, and the
// enumeration order it must leave.
struct OrderCase {
  std::vector<std::string> ops;
  std::vector<std::string> order;
};

// In the fourth row a and b free slots 0 and 1 in that order, so c takes 1, d takes 0 and e goes
// on the end, which reads d, c, e.
TEST(OrderedContainers, EnumerationFollowsSlotsWithLifoReuse) {
  const std::vector<OrderCase> cases = {
      {{"+a", "+b", "+c"}, {"a", "b", "c"}},
      {{"+a", "+b", "+c", "-b", "+d"}, {"a", "d", "c"}},
      // The most recently freed slot is reused first.
      {{"+a", "+b", "+c", "-a", "-c", "+x", "+y"}, {"y", "b", "x"}},
      {{"+a", "+b", "-a", "-b", "+c", "+d", "+e"}, {"d", "c", "e"}},
      {{"+a", "+b", "+a"}, {"a", "b"}},  // a duplicate add changes nothing
      {{"+a", "-z", "+b"}, {"a", "b"}},  // removing a missing key frees nothing
      {{"+a", "+b", "-a", "c", "+x", "+y"}, {"x", "y"}},
  };
  for (const OrderCase& c : cases) {
    engine::OrderedMap<std::string, int> map;
    engine::OrderedSet<std::string> set;
    int n = 0;
    for (const std::string& op : c.ops) {
      std::string key = op.substr(1);
      if (op[0] == '+') {
        // n goes up even when a duplicate is refused; only the keys are compared later, not these
        // values.
        map.TryAdd(key, n++);
        set.Add(key);
      } else if (op[0] == '-') {
        map.Remove(key);
        set.Remove(key);
      } else {
        map.Clear();
        set.Clear();
      }
    }
    std::vector<std::string> mapOrder, setOrder;
    for (auto e : map) mapOrder.push_back(e.key);
    for (const auto& k : set) setOrder.push_back(k);
    EXPECT_EQ(mapOrder, c.order) << testing::PrintToString(c.ops);
    EXPECT_EQ(setOrder, c.order) << testing::PrintToString(c.ops);
    EXPECT_EQ(map.Count(), static_cast<int>(c.order.size()));
  }
}

TEST(OrderedContainers, SettingAnExistingKeyKeepsItsPlace) {
  engine::OrderedMap<int, std::string> map;
  map.TryAdd(1, "one");
  map.TryAdd(2, "two");
  map.Set(1, "uno");
  // The missing key 3 is inserted at the end, while map[2] on the next line reaches the value
  // already stored.
  map[3] = "three";
  map[2] += "!";
  std::vector<std::string> values;
  for (auto e : map) values.push_back(e.value);
  EXPECT_EQ(values, (std::vector<std::string>{"uno", "two!", "three"}));
  std::string out;
  EXPECT_TRUE(map.TryGetValue(3, out));
  EXPECT_EQ(out, "three");
  EXPECT_FALSE(map.TryGetValue(4, out));
  EXPECT_FALSE(map.TryAdd(1, "again"));
}

TEST(OrderedContainers, OrderByKeysDrawsEachKeyOnceAndIsStable) {
  std::vector<std::string> items = {"b1", "a1", "b2", "a2", "c1"};
  std::vector<std::string> drawnFor;
  engine::OrderByKeys(items, [&](const std::string& s) {
    drawnFor.push_back(s);
    return s[0];
  });
  EXPECT_EQ(items, (std::vector<std::string>{"a1", "a2", "b1", "b2", "c1"}));
  EXPECT_EQ(drawnFor, (std::vector<std::string>{"b1", "a1", "b2", "a2", "c1"}));
}

}  // namespace
