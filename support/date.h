#pragma once
// Calendar dates as the program's dynamic values use them, and the date conventions that
// start-up sets: day-first texts, two-digit years read from the epoch 1980 on.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorlap {

class Date {
public:
    Date() = default; // the empty date

    // The date of a day; the empty date when the day does not exist.
    static Date fromYmd(int year, int month, int day);
    static Date fromDayNumber(std::int32_t dayNumber) { return Date(dayNumber); }

    bool isEmpty() const { return day_ == 0; }
    int year() const;
    int month() const;
    int day() const;
    void toYmd(int& year, int& month, int& day) const; // 0, 0, 0 for the empty date
    std::int32_t dayNumber() const { return day_; }    // days since 4713 BC; 0 for the empty date

    // Days later (or earlier for a negative count); the empty date stays empty.
    Date plusDays(std::int64_t days) const;

    friend auto operator<=>(Date, Date) = default;

private:
    explicit Date(std::int32_t dayNumber) : day_(dayNumber) {}
    std::int32_t day_ = 0;
};

struct DateConventions {
    int epoch = 1980;     // two-digit years fall in epoch .. epoch + 99
    bool century = false; // four-digit years in date texts
};

// The process-wide conventions; start-up may change them.
DateConventions& dateConventions();

// "dd/mm/yy" (or "dd/mm/yyyy" with the century on); blanks where digits go for the empty date.
std::string DTOC(Date date);

// The date of a day-first text; the empty date for anything that is not a valid date.
Date CTOD(std::string_view text);

// "yyyymmdd"; eight blanks for the empty date.
std::string DTOS(Date date);

// The date of a "yyyymmdd" text; the empty date otherwise.
Date STOD(std::string_view text);

} // namespace vorlap
