// Date functions: the fixed en-US texts, NULL dates, refused fields, and 64-bit time.
#include <cstdlib>
#include <ctime>

#include "ConfigFixture.h"
#include "foundation/DateFns.h"

namespace {

// Checks the date functions against tables of fields and expected texts, with Ts building each
// timestamp from plain numbers. The text tests run in ConfigFixture, because a NULL date is shown
// with text 9 of its catalogue, "(none)". The value tests need no configuration, but the one that
// turns a time count into fields holds a UtcZone, as its expected hours are true in UTC alone.
TIMESTAMP_STRUCT Ts(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, unsigned frac = 0) {
    TIMESTAMP_STRUCT t{};
    t.year = static_cast<SQLSMALLINT>(y);
    t.month = static_cast<SQLUSMALLINT>(mo);
    t.day = static_cast<SQLUSMALLINT>(d);
    t.hour = static_cast<SQLUSMALLINT>(h);
    t.minute = static_cast<SQLUSMALLINT>(mi);
    t.second = static_cast<SQLUSMALLINT>(s);
    t.fraction = frac;
    return t;
}

// Runs the time-zone dependent checks in UTC and puts the zone back afterwards.
class UtcZone {
public:
    // The old value is copied before setenv, which may overwrite what getenv returned. tzset makes
    // the C library take up the new zone.
    UtcZone() {
        if (const char* tz = std::getenv("TZ")) m_old = tz, m_had = true;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    ~UtcZone() {
        if (m_had)
            ::setenv("TZ", m_old.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::string m_old;
    // Tells a TZ that was set but empty from one that was not set at all, so the destructor
    // restores either state.
    bool m_had = false;
};

}  // namespace

using DateTexts = ConfigFixture;

TEST_F(DateTexts, ShownForms) {
    // Indicator -1 is ODBC's NULL and gives "(none)" whatever the fields hold; 16 and 0 both count
    // as a value. Hour 0 is shown as 12 AM and hour 12 as 12 PM. The fixed form pads with zeros,
    // adds seconds and takes no date or time switch.
    const struct {
        TIMESTAMP_STRUCT ts;
        SQLLEN indicator;
        bool date, time;
        int result;
        const char* text;  // for GetDateTimeString
        const char* fixed;
    } cases[] = {
        {Ts(2014, 3, 5, 14, 7, 9), 16, true, true, 1, "3/5/2014 2:07 PM", "03/05/2014 02:07:09 PM"},
        {Ts(2014, 3, 5, 14, 7, 9), 0, true, false, 1, "3/5/2014", "03/05/2014 02:07:09 PM"},
        {Ts(2014, 3, 5, 14, 7, 9), 16, false, true, 1, "2:07 PM", "03/05/2014 02:07:09 PM"},
        {Ts(2000, 2, 29, 0, 0, 0), 16, true, true, 1, "2/29/2000 12:00 AM",
         "02/29/2000 12:00:00 AM"},
        {Ts(2099, 12, 31, 12, 59, 59), 16, true, true, 1, "12/31/2099 12:59 PM",
         "12/31/2099 12:59:59 PM"},
        {Ts(9, 9, 9, 9, 9, 9), -1, true, true, 1, "(none)", "(none)"},  // NULL
    };
    for (const auto& c : cases) {
        // Starts out filled, to prove that the text is replaced and not appended to.
        CORVString out = "a much longer text that was there before";
        EXPECT_EQ(GetDateTimeString(&c.ts, c.indicator, &out, c.date, c.time), c.result);
        EXPECT_EQ(out.str(), c.text);
        EXPECT_EQ(GetFixedDateTimeString(&c.ts, c.indicator, &out), c.result);
        EXPECT_EQ(out.str(), c.fixed);
    }
}

TEST_F(DateTexts, RefusedFields) {
    const TIMESTAMP_STRUCT refused[] = {
        Ts(0, 0, 0),      // a stored all-zero date
        Ts(2014, 2, 29),  // no leap year
        Ts(2014, 13, 1),
        Ts(2014, 4, 31),
        Ts(2014, 3, 5, 24, 0, 0),  // hour 24
        Ts(2014, 3, 5, 10, 60, 0),
    };
    for (const auto& ts : refused) {
        CORVString out;
        EXPECT_EQ(GetDateTimeString(&ts, 16, &out, true, true), 0) << ts.month << "/" << ts.day;
        EXPECT_EQ(GetFixedDateTimeString(&ts, 16, &out), 0);
    }
    // Only the part that is asked for is checked.
    CORVString out;
    // The date of all zeros is invalid, but its time is a valid midnight, so asking for the time
    // alone succeeds.
    const TIMESTAMP_STRUCT zero = Ts(0, 0, 0);
    EXPECT_EQ(GetDateTimeString(&zero, 16, &out, false, true), 1);
    EXPECT_EQ(out.str(), "12:00 AM");
}

TEST_F(DateTexts, LongDateAndHour) {
    // 1601 lies far before the Unix epoch, and 2100 is no leap year, so March 1 directly follows
    // February 28. A refused date returns 0 and leaves the "x" in place.
    const struct {
        int y, m, d, result;
        const char* text;
    } dates[] = {
        {2014, 3, 5, 1, "Wednesday, March 5, 2014"},
        {2000, 2, 29, 1, "Tuesday, February 29, 2000"},
        {1970, 1, 1, 1, "Thursday, January 1, 1970"},
        {1601, 1, 1, 1, "Monday, January 1, 1601"},
        {2100, 3, 1, 1, "Monday, March 1, 2100"},
        {2014, 2, 30, 0, "x"},
        {2014, 0, 1, 0, "x"},
    };
    for (const auto& c : dates) {
        CORVString out = "x";
        EXPECT_EQ(GetLongDateString(c.y, c.m, c.d, &out), c.result);
        EXPECT_EQ(out.str(), c.text);
    }
    // Hours run from 0 to 23; the values just outside, -1 and 24, are refused and leave the text
    // alone.
    const struct {
        int hour, result;
        const char* text;
    } hours[] = {{0, 1, "12 AM"},  {1, 1, "1 AM"}, {12, 1, "12 PM"},
                 {23, 1, "11 PM"}, {24, 0, "x"},   {-1, 0, "x"}};
    for (const auto& c : hours) {
        CORVString out = "x";
        EXPECT_EQ(GetHourString(c.hour, &out), c.result) << c.hour;
        EXPECT_EQ(out.str(), c.text);
    }
}

TEST(DateValues, SecondsBetween) {
    // Fractions are ignored: .999999999 of a second counts as 0. February 28 to March 1, 2016 is
    // two days because of the leap day, and 4294967296 is 2 to the power of 32.
    const struct {
        TIMESTAMP_STRUCT a, b;
        int64_t seconds;
    } cases[] = {
        {Ts(2014, 3, 5, 1, 2, 3, 0), Ts(2014, 3, 5, 1, 2, 3, 999999999), 0},
        {Ts(2014, 3, 5, 23, 59, 59), Ts(2014, 3, 6, 0, 0, 1), 2},
        {Ts(2015, 12, 31, 23, 0, 0), Ts(2016, 1, 1, 1, 0, 0), 7200},
        {Ts(2016, 2, 28), Ts(2016, 3, 1), 2 * 86400},
        {Ts(1970, 1, 1), Ts(2106, 2, 7, 6, 28, 16), 4294967296},  // past any 32-bit count
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SecondsBetween(&c.a, &c.b), c.seconds);
        // Swapping the two gives the same positive number, so the order of the arguments carries
        // no meaning.
        EXPECT_EQ(SecondsBetween(&c.b, &c.a), c.seconds);
    }
}

TEST(DateValues, TimesPast2038AndSystemTimes) {
    // Must come before the first conversion, and restores the zone when the test ends.
    UtcZone utc;
    TIMESTAMP_STRUCT ts{};
    // 4102444800 is the start of 2100, and 3661 seconds add one hour, one minute and one second.
    TimeToTimeStamp(4102444800LL + 3661, &ts);  // 2100-01-01 01:01:01 UTC
    EXPECT_EQ(ts.year, 2100);
    EXPECT_EQ(ts.month, 1);
    EXPECT_EQ(ts.day, 1);
    EXPECT_EQ(ts.hour, 1);
    EXPECT_EQ(ts.minute, 1);
    EXPECT_EQ(ts.second, 1);
    EXPECT_EQ(ts.fraction, 0u);

    TIMESTAMP_STRUCT now{}, epoch{};
    GetTimeStamp(&now);
    TimeToTimeStamp(0, &epoch);
    // Two seconds of leeway, as the clock is read twice and may tick in between.
    EXPECT_LE(std::llabs(SecondsBetween(&epoch, &now) - int64_t(std::time(nullptr))), 2);

    // The third field is the day of the week, so this is Wednesday, March 5. The 500 milliseconds
    // are dropped, which leaves the fraction 0.
    const SYSTEMTIME st{2014, 3, 3, 5, 14, 7, 9, 500};
    SystemTimeToTimeStamp(&st, &ts);
    EXPECT_EQ(ts.year, 2014);
    EXPECT_EQ(ts.day, 5);
    EXPECT_EQ(ts.second, 9);
    EXPECT_EQ(ts.fraction, 0u);
}
