#include "platform/ThelperPlacementU.h"

#include <sched.h>

THelperPlacement::THelperPlacement() : Cpu(::sched_getcpu()) {}

void THelperPlacement::Apply() const {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (Cpu < 0 || Cpu >= CPU_SETSIZE || ::sched_getaffinity(0, sizeof allowed, &allowed) != 0 ||
      !CPU_ISSET(Cpu, &allowed) || CPU_COUNT(&allowed) < 2) {
    return;
  }
  CPU_CLR(Cpu, &allowed);
  // A failure leaves the helper where it was, which is all the placement is for.
  (void)::sched_setaffinity(0, sizeof allowed, &allowed);
}
