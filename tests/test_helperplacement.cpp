#include "platform/ThelperPlacementU.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <thread>

namespace {

cpu_set_t Affinity() {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
  return set;
}

void SetAffinity(const cpu_set_t& set) {
  ASSERT_EQ(::sched_setaffinity(0, sizeof set, &set), 0);
}

cpu_set_t Only(int cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  return set;
}

// The first two CPUs the process may use; false when it may use fewer.
bool TwoCpus(int& first, int& second) {
  const cpu_set_t allowed = Affinity();
  first = second = -1;
  for (int cpu = 0; cpu < CPU_SETSIZE && second < 0; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) {
      (first < 0 ? first : second) = cpu;
    }
  }
  return second >= 0;
}

// Runs `helper` on a thread made by a creator that runs on `creatorCpu` alone; the helper starts
// with `helperCpus` and is handed the creator's placement.
template <typename THelper>
void FromCreatorOn(int creatorCpu, const cpu_set_t& helperCpus, THelper helper) {
  std::thread creator([&] {
    SetAffinity(Only(creatorCpu));
    const THelperPlacement placement;
    EXPECT_EQ(placement.CreatorCpu(), creatorCpu);
    std::thread([&] {
      SetAffinity(helperCpus);
      helper(placement);
    }).join();
  });
  creator.join();
}

}  // namespace

// A helper leaves its creator's CPU for the others it may use, and runs on one of those.
TEST(HelperPlacement, TakesTheHelperOffItsCreatorsCpu) {
  int first, second;
  if (!TwoCpus(first, second)) {
    GTEST_SKIP() << "needs two CPUs, and this process may use one";
  }
  const cpu_set_t all = Affinity();
  FromCreatorOn(first, all, [&](const THelperPlacement& placement) {
    placement.Apply();
    cpu_set_t expected = all;
    CPU_CLR(first, &expected);
    const cpu_set_t now = Affinity();
    EXPECT_TRUE(CPU_EQUAL(&now, &expected));
    EXPECT_NE(::sched_getcpu(), first);
  });
}

// Where leaving the creator's CPU would leave the helper nowhere, or the helper may not run there
// anyway, it is left as it was.
TEST(HelperPlacement, LeavesAHelperThatCouldRunNowhereElse) {
  int first, second;
  if (!TwoCpus(first, second)) {
    GTEST_SKIP() << "needs two CPUs, and this process may use one";
  }
  for (const int helperCpu : {first, second}) {
    SCOPED_TRACE(helperCpu);
    FromCreatorOn(first, Only(helperCpu), [&](const THelperPlacement& placement) {
      placement.Apply();
      const cpu_set_t now = Affinity();
      const cpu_set_t expected = Only(helperCpu);
      EXPECT_TRUE(CPU_EQUAL(&now, &expected));
      EXPECT_EQ(::sched_getcpu(), helperCpu);
    });
  }
}
