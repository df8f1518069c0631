// The input script as the headless back-end runs it. Not for use outside platform/.
#pragma once
#include <cstdint>

namespace platform::detail {

void scriptRun(uint64_t nowMicros);
uint64_t scriptNextDue();          // UINT64_MAX when nothing is scheduled
// Whether a yield at `now` would have the script look at the screen: a shot due, or an await
// on the screen that takes its first look or looks again; true when no script was loaded.
bool scriptWantsPicture(uint64_t now);
// When the script ran out, on its clock: its last command run and its last wait over (a script
// that ends with a wait runs to its end); UINT64_MAX while it has not.
uint64_t scriptRanOutAt();
// Whether the next command is an await on the screen, due by `now` and past its first look, that
// the screen as it stands does not meet; then `givesUpAt` is when it gives up. A rest changes
// nothing on the screen, so the await holds through it, its looks taken by scriptLookInRest at
// each of the yields' times.
bool scriptAwaitsOtherScreen(uint64_t now, uint64_t& givesUpAt);
void scriptLookInRest(uint64_t now);
void scriptReset();
void scriptLoadFromEnvironment();
// The clock the script's times count on: the virtual clock, or on the real clock the machine's
// time (MachinePace).
uint64_t scriptClock();

} // namespace platform::detail
