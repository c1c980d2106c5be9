#pragma once
// Time: the seconds counter that survives midnight, and seconds to and from texts.
//
// The counter follows a monotonic clock from the time of day of its first reading, so a change
// of the wall clock (daylight saving, a manual change) never makes recorded times jump.

#include <string>
#include <string_view>

namespace vorlap {

// Where the counter reads the time; tests install a fixed clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double secondsSinceMidnight() = 0; // wall clock, local time
    virtual double monotonicSeconds() = 0;     // never goes back
};

// Installs a clock (nullptr: the system's) and starts the counter afresh.
void setClock(Clock* clock);

// Seconds since midnight with hundredths, never smaller than the previous result: past
// midnight the count goes on above 86400.
double NTIMERSEGS();

// "1h 2min 5s"; each part left out when it is 0; "0s" for 0.
std::string CSEGSPARATXT(double seconds);

// Hours:minutes:seconds to seconds; "10:30" is 37800, "5" is 18000.
double NHMSPARASEGS(std::string_view text);

} // namespace vorlap
