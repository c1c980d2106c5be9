/*
 * Represents calendar dates as Julian day numbers and converts them to and from day-first texts
 * and "yyyymmdd" texts. fromYmd validates a year, month and day and converts them with julianDay;
 * toYmd inverts that arithmetic, and year, month and day each rerun the whole inversion. Day
 * number 0 is the empty date: each parser answers it for invalid input, and each formatter turns
 * it into blanks. The process-wide DateConventions are read on every call and decide whether DTOC
 * writes the century and how CTOD widens short years.
 */
#include "support/date.h"

#include <cstdio>

namespace vorlap {

namespace {

// Julian day number of a proleptic Gregorian date (Fliegel and Van Flandern).
std::int64_t julianDay(std::int64_t y, std::int64_t m, std::int64_t d) {
    // a is 1 for January and February and 0 otherwise, which counts those two months as the end of
    // the previous year so that a leap day falls last.
    const std::int64_t a = (14 - m) / 12;
    const std::int64_t yy = y + 4800 - a;
    const std::int64_t mm = m + 12 * a - 3;
    // For 1 January 2000: a is 1, yy is 6799 and mm is 10, so 1 + 306 + 2481635 + 1699 - 67 + 16 -
    // 32045 gives 2451545.
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

bool isLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

constexpr std::int32_t kFirstDay = 1721426; // 1 January 1
constexpr std::int32_t kLastDay = 5373484;  // 31 December 9999

} // namespace

Date Date::fromYmd(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > daysInMonth(year, month))
        return Date();
    return Date(static_cast<std::int32_t>(julianDay(year, month, day)));
}

void Date::toYmd(int& y, int& m, int& d) const {
    if (isEmpty()) {
        y = m = d = 0;
        return;
    }
    // The integer inverse of julianDay: 2451545 gives back 2000, 1, 1. Every division truncates,
    // which is correct here because all intermediate values stay positive for valid day numbers.
    std::int64_t a = day_ + 32044;
    std::int64_t b = (4 * a + 3) / 146097;
    std::int64_t c = a - 146097 * b / 4;
    std::int64_t dd = (4 * c + 3) / 1461;
    std::int64_t e = c - 1461 * dd / 4;
    std::int64_t mm = (5 * e + 2) / 153;
    d = static_cast<int>(e - (153 * mm + 2) / 5 + 1);
    m = static_cast<int>(mm + 3 - 12 * (mm / 10));
    y = static_cast<int>(100 * b + dd - 4800 + mm / 10);
}

int Date::year() const {
    int y, m, d;
    toYmd(y, m, d);
    return y;
}

int Date::month() const {
    int y, m, d;
    toYmd(y, m, d);
    return m;
}

int Date::day() const {
    int y, m, d;
    toYmd(y, m, d);
    return d;
}

Date Date::plusDays(std::int64_t days) const {
    if (isEmpty()) return Date();
    const std::int64_t n = static_cast<std::int64_t>(day_) + days;
    // Results before 1 January 1 or after 31 December 9999 become the empty date, never an
    // out-of-range day.
    if (n < kFirstDay || n > kLastDay) return Date();
    return Date(static_cast<std::int32_t>(n));
}

DateConventions& dateConventions() {
    // A function-local static, so each caller sees and changes the same conventions.
    static DateConventions conventions;
    return conventions;
}

std::string DTOC(Date date) {
    const bool century = dateConventions().century;
    // The blank texts keep the shape of a real date, 8 characters without the century and 10 with
    // it.
    if (date.isEmpty()) return century ? "  /  /    " : "  /  /  ";
    int y, m, d;
    date.toYmd(y, m, d);
    char buf[16];
    if (century)
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d, m, y);
    else
        std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", d, m, y % 100);
    return buf;
}

Date CTOD(std::string_view text) {
    // Three groups of digits, day, month and year, separated by anything else.
    long parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int group = 0;
    bool inGroup = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (!inGroup) {
                // The start of a fourth group of digits ends the scan, so anything after the third
                // group is ignored.
                if (group == 3) break;
                inGroup = true;
                ++group;
            }
            // Digits past the ninth in a group are skipped so that the part stays within a long:
            // "1234567890" reads as 123456789.
            if (digits[group - 1] < 9) {
                parts[group - 1] = parts[group - 1] * 10 + (c - '0');
                ++digits[group - 1];
            }
        } else {
            inGroup = false;
        }
    }
    if (group < 3) return Date();
    long year = parts[2];
    // Years written with one or two digits are placed in epoch .. epoch + 99. With the epoch at
    // 1980, "79" gives 1979, which is below 1980 and becomes 2079, while "85" gives 1985.
    if (digits[2] <= 2) {
        const int epoch = dateConventions().epoch;
        year += (epoch / 100) * 100;
        if (year < epoch) year += 100;
    }
    // Years of three or more digits are taken as written, and any year above 9999 gives the empty
    // date.
    if (year > 9999) return Date();
    // Day first: parts[0] is the day and parts[1] the month. fromYmd rejects days that do not
    // exist, such as 31/04.
    return Date::fromYmd(static_cast<int>(year), static_cast<int>(parts[1]),
                         static_cast<int>(parts[0]));
}

std::string DTOS(Date date) {
    if (date.isEmpty()) return "        ";
    int y, m, d;
    date.toYmd(y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    return buf;
}

Date STOD(std::string_view text) {
    // Exactly eight digits are required, so the eight blanks that DTOS writes for the empty date
    // read back as the empty date.
    if (text.size() != 8) return Date();
    int v[3] = {0, 0, 0};
    const int widths[3] = {4, 2, 2};
    std::size_t i = 0;
    for (int k = 0; k < 3; ++k) {
        for (int w = 0; w < widths[k]; ++w, ++i) {
            if (text[i] < '0' || text[i] > '9') return Date();
            v[k] = v[k] * 10 + (text[i] - '0');
        }
    }
    return Date::fromYmd(v[0], v[1], v[2]);
}

} // namespace vorlap
