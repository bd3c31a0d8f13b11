// Where a start-up helper thread runs: on any CPU the process may use but the one its creator was
// on. A thread made by a process that has only just started is often put on its creator's CPU,
// which the scheduler then shares between the two for whole time slices: the main thread, the one
// the window waits for, lost 4 ms at a time to the helper meant to save it work.
#pragma once

class THelperPlacement {
 public:
  // Notes the calling thread's CPU; make it on the creating thread.
  THelperPlacement();

  // On the helper: keeps it off the noted CPU. Leaves it where it may run when that would leave
  // it no CPU, or when the system does not tell.
  void Apply() const;

  int CreatorCpu() const { return Cpu; }

 private:
  int Cpu;
};
