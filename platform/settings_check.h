// The MRK_ variables the machine reads, checked once at start-up: a value it cannot use ends
// the run at once, naming the variable, rather than being taken as something else in silence.
#pragma once

namespace platform {

// Why the value of the MRK_ variable cannot be used; null when it can (an unknown name too).
const char* settingProblem(const char* name, const char* value);

namespace detail {
// Every variable that is set: the first whose value cannot be used ends the run with
// SettingFailedStatus.
void checkSettings();
} // namespace detail

} // namespace platform
