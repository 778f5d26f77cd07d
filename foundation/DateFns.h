// Date and time functions: database timestamps from the clock, the distance between two of
// them, and the texts pages show for them (fixed en-US forms). Times are 64-bit throughout.
#pragma once

#include <sqltypes.h>

#include <cstdint>

#include "platform/WinTypes.h"

class CORVString;

// The current local date and time; fraction 0.
void GetTimeStamp(TIMESTAMP_STRUCT* out);
// The local date and time of a Unix time (seconds since 1970-01-01 UTC); fraction 0.
void TimeToTimeStamp(int64_t unixTime, TIMESTAMP_STRUCT* out);
// The Unix time of a local date and time (the fraction ignored).
int64_t TimeStampToTime(const TIMESTAMP_STRUCT& in);
void SystemTimeToTimeStamp(const SYSTEMTIME* in, TIMESTAMP_STRUCT* out);
// Absolute difference in whole seconds; the fields are taken as given (no zone change, the
// fraction ignored). Fields that are no valid date still give a number, never a failure.
int64_t SecondsBetween(const TIMESTAMP_STRUCT* a, const TIMESTAMP_STRUCT* b);

// Texts. Each returns 1, or 0 when the fields are no valid date or time (out is then left
// as it was). The TIMESTAMP_STRUCT forms answer indicator -1 (NULL) with numbered text 9.
//   short date "M/d/yyyy", time "h:mm AM" (no seconds), a blank between when both are asked
int GetSystemTimeString(const SYSTEMTIME* in, CORVString* out, bool date, bool time);
int GetDateTimeString(const TIMESTAMP_STRUCT* in, SQLLEN indicator, CORVString* out, bool date,
                      bool time);
//   "MM/dd/yyyy hh:mm:ss AM"
int GetFixedSystemTimeString(const SYSTEMTIME* in, CORVString* out);
int GetFixedDateTimeString(const TIMESTAMP_STRUCT* in, SQLLEN indicator, CORVString* out);
//   "dddd, MMMM d, yyyy", e.g. "Wednesday, March 5, 2014"
int GetLongDateString(int year, int month, int day, CORVString* out);
//   the whole hour, e.g. "2 PM", "12 AM"
int GetHourString(int hour, CORVString* out);
