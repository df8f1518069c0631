// The input script as the headless back-end runs it. Not for use outside platform/.
#pragma once
#include <cstdint>

namespace platform::detail {

void scriptRun(uint64_t nowMicros);
uint64_t scriptNextDue();          // UINT64_MAX when nothing is scheduled
bool scriptFinished();
uint64_t scriptLastActivity();
void scriptReset();
void scriptLoadFromEnvironment();
// The clock the script's times count on: the virtual clock, or on the real clock the machine's
// time (MachinePace).
uint64_t scriptClock();

} // namespace platform::detail
