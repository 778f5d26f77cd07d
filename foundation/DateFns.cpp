// Date and time functions over TIMESTAMP_STRUCT and SYSTEMTIME, with civil-date arithmetic of
// our own so that no value depends on a 32-bit time or on the machine's locale.
#include "foundation/DateFns.h"

#include <cstdio>
#include <ctime>

#include "foundation/ORVString.h"

namespace {

constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};
// Sunday comes first because GetLongDateString indexes this table with 0 for Sunday.
constexpr const char* kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

// Days since 1970-01-01 of a proleptic Gregorian date; any field values are accepted.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Months outside 1-12 roll into the year so that nonsense fields still give a number.
    y += (m - 1) >= 0 ? (m - 1) / 12 : -((12 - m) / 12);
    // The added 12 keeps the remainder from going negative: month 0 becomes December of the year
    // before, month 13 January of the year after.
    m = ((m - 1) % 12 + 12) % 12 + 1;
    // From here the year starts in March, so January and February belong to the year before and a
    // leap day falls at the very end.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted by 399 to round down; yoe then
    // stays within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the March-based year from 0: March 1 gives 0, January 1 gives (153 * 10 + 2) / 5 =
    // 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years hold 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 1970-01-01 itself era is 4 and doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The range the system's date formatting accepts.
bool ValidDate(int y, int m, int d) {
    static constexpr int kLength[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be checked before the next line uses it as an index into kLength.
    if (y < 1601 || y > 30827 || m < 1 || m > 12 || d < 1) return false;
    return d <= kLength[m - 1] + (m == 2 && IsLeap(y) ? 1 : 0);
}

// The fields are unsigned, so upper bounds are enough.
bool ValidTime(const SYSTEMTIME& t) {
    return t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 && t.wMilliseconds < 1000;
}

// Hours 0 and 12 both show as 12, and 13 shows as 1; AmPm tells the halves of the day apart.
int Hour12(int hour) {
    return hour % 12 == 0 ? 12 : hour % 12;
}
const char* AmPm(int hour) {
    return hour < 12 ? "AM" : "PM";
}

// The fraction is dropped and the milliseconds stay 0. A negative year wraps to 32768 or more in
// the unsigned field, which ValidDate then refuses.
SYSTEMTIME FromTimeStamp(const TIMESTAMP_STRUCT& ts) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(ts.year);
    st.wMonth = ts.month;
    st.wDay = ts.day;
    st.wHour = ts.hour;
    st.wMinute = ts.minute;
    st.wSecond = ts.second;
    return st;
}

}  // namespace

void GetTimeStamp(TIMESTAMP_STRUCT* out) {
    TimeToTimeStamp(std::time(nullptr), out);
}

void TimeToTimeStamp(int64_t unixTime, TIMESTAMP_STRUCT* out) {
    const time_t t = static_cast<time_t>(unixTime);
    struct tm local {};
    // localtime_r fills the caller's own struct, so concurrent threads share no result buffer.
    localtime_r(&t, &local);
    out->year = static_cast<SQLSMALLINT>(local.tm_year + 1900);
    out->month = static_cast<SQLUSMALLINT>(local.tm_mon + 1);
    out->day = static_cast<SQLUSMALLINT>(local.tm_mday);
    out->hour = static_cast<SQLUSMALLINT>(local.tm_hour);
    out->minute = static_cast<SQLUSMALLINT>(local.tm_min);
    out->second = static_cast<SQLUSMALLINT>(local.tm_sec);
    out->fraction = 0;
}

int64_t TimeStampToTime(const TIMESTAMP_STRUCT& in) {
    struct tm local {};
    local.tm_year = in.year - 1900;
    local.tm_mon = in.month - 1;
    local.tm_mday = in.day;
    local.tm_hour = in.hour;
    local.tm_min = in.minute;
    local.tm_sec = in.second;
    // -1 lets mktime work out from the zone rules whether daylight saving time applied at that
    // local time.
    local.tm_isdst = -1;
    return mktime(&local);
}

void SystemTimeToTimeStamp(const SYSTEMTIME* in, TIMESTAMP_STRUCT* out) {
    out->year = static_cast<SQLSMALLINT>(in->wYear);
    out->month = in->wMonth;
    out->day = in->wDay;
    out->hour = in->wHour;
    out->minute = in->wMinute;
    out->second = in->wSecond;
    out->fraction = 0;
}

int64_t SecondsBetween(const TIMESTAMP_STRUCT* a, const TIMESTAMP_STRUCT* b) {
    auto seconds = [](const TIMESTAMP_STRUCT& t) {
        return DaysFromCivil(t.year, t.month, t.day) * 86400 + int64_t(t.hour) * 3600 +
               int64_t(t.minute) * 60 + t.second;
    };
    // Both sides count from the same epoch, so midnight needs no special case: 23:59:30 to
    // 00:00:15 the next day gives 45.
    const int64_t diff = seconds(*b) - seconds(*a);
    return diff < 0 ? -diff : diff;
}

int GetSystemTimeString(const SYSTEMTIME* in, CORVString* out, bool date, bool time) {
    char text[64];
    int n = 0;
    if (date) {
        if (!ValidDate(in->wYear, in->wMonth, in->wDay)) return 0;
        n = std::snprintf(text, sizeof(text), "%d/%d/%d", in->wMonth, in->wDay, in->wYear);
    }
    if (time) {
        if (!ValidTime(*in)) return 0;
        // Appends at n, the length of the date already written, or at 0 when only the time is
        // asked; out is assigned only after the checks have passed.
        std::snprintf(text + n, sizeof(text) - n, "%s%d:%02d %s", date ? " " : "",
                      Hour12(in->wHour), in->wMinute, AmPm(in->wHour));
    }
    *out = text;
    return 1;
}

int GetDateTimeString(const TIMESTAMP_STRUCT* in, SQLLEN indicator, CORVString* out, bool date,
                      bool time) {
    // The indicator is tested first, so the fields of a NULL column are never read.
    if (indicator == -1) {
        out->LoadString(9);
        return 1;
    }
    const SYSTEMTIME st = FromTimeStamp(*in);
    return GetSystemTimeString(&st, out, date, time);
}

int GetFixedSystemTimeString(const SYSTEMTIME* in, CORVString* out) {
    if (!ValidDate(in->wYear, in->wMonth, in->wDay) || !ValidTime(*in)) return 0;
    char text[64];
    std::snprintf(text, sizeof(text), "%02d/%02d/%04d %02d:%02d:%02d %s", in->wMonth, in->wDay,
                  in->wYear, Hour12(in->wHour), in->wMinute, in->wSecond, AmPm(in->wHour));
    *out = text;
    return 1;
}

int GetFixedDateTimeString(const TIMESTAMP_STRUCT* in, SQLLEN indicator, CORVString* out) {
    if (indicator == -1) {
        out->LoadString(9);
        return 1;
    }
    const SYSTEMTIME st = FromTimeStamp(*in);
    return GetFixedSystemTimeString(&st, out);
}

int GetLongDateString(int year, int month, int day, CORVString* out) {
    if (!ValidDate(year, month, day)) return 0;
    const int64_t days = DaysFromCivil(year, month, day);
    // Adding 7 keeps the remainder positive for days before 1970: day -1 gives (-1 + 7 + 4) % 7 =
    // 3, a Wednesday.
    const int weekday = static_cast<int>(((days % 7) + 7 + 4) % 7);  // 1970-01-01: Thursday
    char text[64];
    std::snprintf(text, sizeof(text), "%s, %s %d, %d", kDays[weekday], kMonths[month - 1], day,
                  year);
    *out = text;
    return 1;
}

int GetHourString(int hour, CORVString* out) {
    if (hour < 0 || hour > 23) return 0;
    char text[16];
    std::snprintf(text, sizeof(text), "%d %s", Hour12(hour), AmPm(hour));
    *out = text;
    return 1;
}
