/*
 * Counts seconds of the day and turns second counts into text and back. The shared CounterState
 * holds the installed Clock, an anchor taken at the first NTIMERSEGS call after each reset, and
 * the last result. Each reading adds the monotonic time to that anchor.
 */
#include "support/timeutil.h"

#include "support/numtext.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace vorlap {

namespace {

class SystemClock final : public Clock {
public:
    double secondsSinceMidnight() override {
        const auto now = std::chrono::system_clock::now();
        const std::time_t t = std::chrono::system_clock::to_time_t(now);
        std::tm local{};
#ifdef _WIN32
        localtime_s(&local, &t);
#else
        localtime_r(&t, &local);
#endif
        // The sub-second part that time_t drops, added back so the reading keeps its fraction.
        const double frac =
            std::chrono::duration<double>(now.time_since_epoch()).count() - static_cast<double>(t);
        return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + frac;
    }
    double monotonicSeconds() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

struct CounterState {
    Clock* clock = nullptr;
    bool anchored = false;
    double anchor = 0; // time of day at monotonic zero
    double last = 0;
};

Clock& systemClock() {
    static SystemClock c;
    return c;
}

CounterState& state() {
    static CounterState s{&systemClock()};
    return s;
}

} // namespace

void setClock(Clock* clock) {
    CounterState& s = state();
    // Clearing every field drops the anchor, so the next NTIMERSEGS reads the new clock's time of
    // day again.
    s = CounterState{};
    s.clock = clock ? clock : &systemClock();
}

double NTIMERSEGS() {
    CounterState& s = state();
    const double mono = s.clock->monotonicSeconds();
    if (!s.anchored) {
        s.anchor = s.clock->secondsSinceMidnight() - mono;
        s.anchored = true;
    }
    // The 1e-6 stops a hundredth stored slightly low from being lost: 1233.9999999 becomes 1234,
    // giving 12.34 rather than 12.33.
    double now = std::floor((s.anchor + mono) * 100.0 + 1e-6) / 100.0;
    // A reading below the previous result gains whole days until it reaches it: with last at
    // 86399.5, a reading of 10.0 gives 86410.0.
    while (now < s.last)
        now += 86400.0;
    s.last = now;
    return now;
}

std::string CSEGSPARATXT(double seconds) {
    // Negatives count as 0 and fractions are dropped. For example, 3725.9 gives 3725, which splits
    // into 1 h, 62 mod 60 = 2 min and 5 s.
    const double s = std::floor(seconds > 0 ? seconds : 0);
    if (s == 0) return "0s";
    const double h = std::floor(s / 3600);
    const double m = std::fmod(std::floor(s / 60), 60);
    const double sec = std::fmod(s, 60);
    std::string out;
    if (h != 0) {
        const std::string hours = STR(h, 5); // at most five digits, asterisks beyond
        out += hours.substr(hours.find_first_not_of(' ')) + "h ";
    }
    if (m != 0) out += numberText(m) + "min ";
    if (sec != 0) out += numberText(sec) + "s";
    return out;
}

double NHMSPARASEGS(std::string_view text) {
    const std::size_t c1 = text.find(':');
    const double hours = VAL(text.substr(0, c1));
    if (c1 == std::string_view::npos) return hours * 3600;
    const std::string_view rest = text.substr(c1 + 1);
    const std::size_t c2 = rest.find(':');
    const double minutes = VAL(rest.substr(0, c2));
    const double secs = c2 == std::string_view::npos ? 0 : VAL(rest.substr(c2 + 1));
    return hours * 3600 + minutes * 60 + secs;
}

} // namespace vorlap
