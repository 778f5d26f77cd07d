/* SQLite extension with the SQL Server functions the help desk's statements use: getdate,
 * datepart, datediff, dateadd, len, reverse, charindex and an integer-preserving average; and
 * text compared without case in every script, as on PostgreSQL: the collation UNOCASE of the
 * text columns, LIKE, lower, upper, orv_fold and the text indexes' tokenizer casefold_trigram.
 * Loaded on every connection through the SQLite ODBC driver's LoadExt option. */
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

typedef struct {
    int year, month, day, hour, minute, second, millis;
} DateParts;

/* Days since 1970-01-01 of a proleptic Gregorian date. */
static long long DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = (unsigned)(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long long)doe - 719468;
}

static void CivilFromDays(long long z, int* y, int* m, int* d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = (unsigned)(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *d = (int)(doy - (153 * mp + 2) / 5 + 1);
    *m = (int)(mp < 10 ? mp + 3 : mp - 9);
    *y = (int)(yoe + era * 400 + (*m <= 2));
}

static int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
    return days[m - 1];
}

/* Reads exactly `count` digits at p into *out; 0 when one of them is no digit. */
static int FixedDigits(const char* p, int count, int* out) {
    int v = 0;
    for (int i = 0; i < count; ++i) {
        if (p[i] < '0' || p[i] > '9') return 0;
        v = v * 10 + (p[i] - '0');
    }
    *out = v;
    return 1;
}

/* Reads "YYYY-MM-DD[ HH:MM[:SS[.fff]]]" (also with 'T'); 0 when the text is no date. The form
 * the databases write is read digit by digit: a report groups a million dates by several parts
 * each, and scanf's cost would be most of its time. Any other form goes through scanf, which also
 * takes fewer digits, signs and blanks. */
static int ParseDate(sqlite3_value* value, DateParts* out) {
    const char* text = (const char*)sqlite3_value_text(value);
    if (!text) return 0;
    memset(out, 0, sizeof(*out));
    int n = 0;
    if (FixedDigits(text, 4, &out->year) && text[4] == '-' &&
        FixedDigits(text + 5, 2, &out->month) && text[7] == '-' &&
        FixedDigits(text + 8, 2, &out->day))
        n = 10;
    else if (sscanf(text, "%4d-%2d-%2d%n", &out->year, &out->month, &out->day, &n) != 3)
        return 0;
    const char* p = text + n;
    if (*p == ' ' || *p == 'T') {
        int m = 0;
        if (FixedDigits(p + 1, 2, &out->hour) && p[3] == ':' && FixedDigits(p + 4, 2, &out->minute))
            m = 5;
        else if (sscanf(p + 1, "%2d:%2d%n", &out->hour, &out->minute, &m) != 2)
            m = 0;
        if (m) {
            p += 1 + m;
            if (*p == ':') {
                int k = 0;
                if (FixedDigits(p + 1, 2, &out->second))
                    k = 2;
                else if (sscanf(p + 1, "%2d%n", &out->second, &k) != 1)
                    k = 0;
                if (k) {
                    p += 1 + k;
                    if (*p == '.') {
                        int digits = 0, ms = 0;
                        ++p;
                        while (*p >= '0' && *p <= '9') {
                            if (digits < 3) ms = ms * 10 + (*p - '0');
                            ++digits;
                            ++p;
                        }
                        while (digits > 0 && digits < 3) {
                            ms *= 10;
                            ++digits;
                        }
                        out->millis = ms;
                    }
                }
            }
        }
    }
    if (out->month < 1 || out->month > 12 || out->day < 1 ||
        out->day > DaysInMonth(out->year, out->month))
        return 0;
    return 1;
}

static void ResultDate(sqlite3_context* ctx, const DateParts* d) {
    char buf[32];
    snprintf(buf, sizeof(buf), "%04d-%02d-%02d %02d:%02d:%02d.%03d", d->year, d->month, d->day,
             d->hour, d->minute, d->second, d->millis);
    sqlite3_result_text(ctx, buf, -1, SQLITE_TRANSIENT);
}

/* Day of the week with Sunday = 0. */
static int WeekdayOf(const DateParts* d) {
    const long long days = DaysFromCivil(d->year, d->month, d->day);
    return (int)(((days % 7) + 11) % 7); /* 1970-01-01 was a Thursday */
}

static long long MillisOf(const DateParts* d) {
    return ((DaysFromCivil(d->year, d->month, d->day) * 24 + d->hour) * 60 + d->minute) * 60000LL +
           d->second * 1000LL + d->millis;
}

static void GetDateFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    (void)argc;
    (void)argv;
    struct timeval tv;
    struct tm local;
    gettimeofday(&tv, NULL);
    localtime_r(&tv.tv_sec, &local);
    DateParts d = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                   local.tm_min,        local.tm_sec,     (int)(tv.tv_usec / 1000)};
    ResultDate(ctx, &d);
}

static int PartIs(const char* part, const char* name) { return strcasecmp(part, name) == 0; }

static void DatePartFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    (void)argc;
    const char* part = (const char*)sqlite3_value_text(argv[0]);
    DateParts d;
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL || !part) return;
    if (!ParseDate(argv[1], &d)) {
        sqlite3_result_error(ctx, "datepart: conversion of a date failed", -1);
        return;
    }
    const int dayOfYear =
        (int)(DaysFromCivil(d.year, d.month, d.day) - DaysFromCivil(d.year, 1, 1)) + 1;
    if (PartIs(part, "year"))
        sqlite3_result_int(ctx, d.year);
    else if (PartIs(part, "quarter"))
        sqlite3_result_int(ctx, (d.month - 1) / 3 + 1);
    else if (PartIs(part, "month"))
        sqlite3_result_int(ctx, d.month);
    else if (PartIs(part, "dayofyear"))
        sqlite3_result_int(ctx, dayOfYear);
    else if (PartIs(part, "day"))
        sqlite3_result_int(ctx, d.day);
    else if (PartIs(part, "week")) {
        /* Weeks start on Sunday and 1 January is always in week 1. */
        DateParts jan1 = {d.year, 1, 1, 0, 0, 0, 0};
        sqlite3_result_int(ctx, (dayOfYear - 1 + WeekdayOf(&jan1)) / 7 + 1);
    } else if (PartIs(part, "weekday"))
        sqlite3_result_int(ctx, WeekdayOf(&d) + 1);
    else if (PartIs(part, "hour"))
        sqlite3_result_int(ctx, d.hour);
    else if (PartIs(part, "minute"))
        sqlite3_result_int(ctx, d.minute);
    else if (PartIs(part, "second"))
        sqlite3_result_int(ctx, d.second);
    else if (PartIs(part, "millisecond"))
        sqlite3_result_int(ctx, d.millis);
    else
        sqlite3_result_error(ctx, "datepart: unknown date part", -1);
}

/* Counts the boundaries of the part crossed between two dates, as SQL Server does. */
static void DateDiffFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    (void)argc;
    const char* part = (const char*)sqlite3_value_text(argv[0]);
    DateParts a, b;
    if (!part || sqlite3_value_type(argv[1]) == SQLITE_NULL ||
        sqlite3_value_type(argv[2]) == SQLITE_NULL)
        return;
    if (!ParseDate(argv[1], &a) || !ParseDate(argv[2], &b)) {
        sqlite3_result_error(ctx, "datediff: conversion of a date failed", -1);
        return;
    }
    const long long da = DaysFromCivil(a.year, a.month, a.day);
    const long long db = DaysFromCivil(b.year, b.month, b.day);
    long long r;
    if (PartIs(part, "year"))
        r = b.year - a.year;
    else if (PartIs(part, "quarter"))
        r = (b.year * 4LL + (b.month - 1) / 3) - (a.year * 4LL + (a.month - 1) / 3);
    else if (PartIs(part, "month"))
        r = (b.year * 12LL + b.month) - (a.year * 12LL + a.month);
    else if (PartIs(part, "day") || PartIs(part, "dayofyear") || PartIs(part, "weekday"))
        r = db - da;
    else if (PartIs(part, "week")) {
        /* Sundays crossed: day 3 of the epoch (1970-01-04) was a Sunday. */
        long long wa = da - 3, wb = db - 3;
        r = (wb >= 0 ? wb / 7 : (wb - 6) / 7) - (wa >= 0 ? wa / 7 : (wa - 6) / 7);
    } else if (PartIs(part, "hour"))
        r = (db * 24 + b.hour) - (da * 24 + a.hour);
    else if (PartIs(part, "minute"))
        r = ((db * 24 + b.hour) * 60 + b.minute) - ((da * 24 + a.hour) * 60 + a.minute);
    else if (PartIs(part, "second"))
        r = (MillisOf(&b) - b.millis) / 1000 - (MillisOf(&a) - a.millis) / 1000;
    else if (PartIs(part, "millisecond"))
        r = MillisOf(&b) - MillisOf(&a);
    else {
        sqlite3_result_error(ctx, "datediff: unknown date part", -1);
        return;
    }
    sqlite3_result_int64(ctx, r);
}

static void DateAddFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    (void)argc;
    const char* part = (const char*)sqlite3_value_text(argv[0]);
    DateParts d;
    if (!part || sqlite3_value_type(argv[1]) == SQLITE_NULL ||
        sqlite3_value_type(argv[2]) == SQLITE_NULL)
        return;
    if (!ParseDate(argv[2], &d)) {
        sqlite3_result_error(ctx, "dateadd: conversion of a date failed", -1);
        return;
    }
    const long long n = sqlite3_value_int64(argv[1]);
    long long unitMillis = 0;
    if (PartIs(part, "year") || PartIs(part, "quarter") || PartIs(part, "month")) {
        const long long months =
            PartIs(part, "year") ? n * 12 : PartIs(part, "quarter") ? n * 3 : n;
        long long total = d.year * 12LL + (d.month - 1) + months;
        d.year = (int)(total >= 0 ? total / 12 : (total - 11) / 12);
        d.month = (int)(total - d.year * 12LL) + 1;
        const int last = DaysInMonth(d.year, d.month);
        if (d.day > last) d.day = last; /* 31 January + 1 month = end of February */
        ResultDate(ctx, &d);
        return;
    }
    if (PartIs(part, "day") || PartIs(part, "dayofyear") || PartIs(part, "weekday"))
        unitMillis = 86400000LL;
    else if (PartIs(part, "week"))
        unitMillis = 7 * 86400000LL;
    else if (PartIs(part, "hour"))
        unitMillis = 3600000LL;
    else if (PartIs(part, "minute"))
        unitMillis = 60000LL;
    else if (PartIs(part, "second"))
        unitMillis = 1000LL;
    else if (PartIs(part, "millisecond"))
        unitMillis = 1LL;
    else {
        sqlite3_result_error(ctx, "dateadd: unknown date part", -1);
        return;
    }
    long long ms = MillisOf(&d) + n * unitMillis;
    long long days = ms >= 0 ? ms / 86400000LL : (ms - 86399999LL) / 86400000LL;
    long long rest = ms - days * 86400000LL;
    CivilFromDays(days, &d.year, &d.month, &d.day);
    d.hour = (int)(rest / 3600000LL);
    d.minute = (int)(rest / 60000LL % 60);
    d.second = (int)(rest / 1000LL % 60);
    d.millis = (int)(rest % 1000LL);
    ResultDate(ctx, &d);
}

/* ---- Case-insensitive text, as PostgreSQL's citext compares it ---------------------------------
 * Text columns and LIKE fold case for every script: each character is taken in its simple lower
 * case (ICU's, one character for one, as PostgreSQL's lower() in a UTF-8 database) and compared
 * by code point. Built-in NOCASE and LIKE fold ASCII only, so "тема" would not find "Тема". */

/* The character at s[*i] (advancing *i) in its lower case; a byte that starts no character
 * stands for itself, above every character, and is read alone. */
static UChar32 NextLower(const unsigned char* s, int* i, int n) {
    const int start = *i;
    if (s[start] < 0x80) {
        ++*i;
        return s[start] >= 'A' && s[start] <= 'Z' ? s[start] + ('a' - 'A') : s[start];
    }
    UChar32 c;
    U8_NEXT(s, *i, n, c);
    if (c < 0) {
        *i = start + 1;
        return 0x110000 + s[start];
    }
    return u_tolower(c);
}

/* A character as a search compares it: in lower case, the final sigma as the sigma, so that
 * "ΝΊΚΟΣ" finds "Νίκος"; the same as orv_fold of sqlext/pg_functions.sql on PostgreSQL. */
static UChar32 Folded(UChar32 c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    c = u_tolower(c);
    return c == 0x03C2 ? 0x03C3 : c;
}

static int UnicaseCompare(void* unused, int n1, const void* a, int n2, const void* b) {
    (void)unused;
    const unsigned char* x = a;
    const unsigned char* y = b;
    int i = 0, j = 0;
    while (i < n1 && j < n2) {
        const UChar32 cx = NextLower(x, &i, n1), cy = NextLower(y, &j, n2);
        if (cx != cy) return cx < cy ? -1 : 1;
    }
    return (i < n1) - (j < n2);
}

static int Utf8Length(const unsigned char* s, int bytes) {
    int count = 0;
    for (int i = 0; i < bytes; ++count) U8_FWD_1(s, i, bytes);
    return count;
}

/* Characters without the trailing blanks, as SQL Server's LEN counts. */
static void LenFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    (void)argc;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    const unsigned char* s = sqlite3_value_text(argv[0]);
    int bytes = sqlite3_value_bytes(argv[0]);
    while (bytes > 0 && s[bytes - 1] == ' ') --bytes;
    sqlite3_result_int(ctx, Utf8Length(s, bytes));
}

static void ReverseFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    (void)argc;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    const unsigned char* s = sqlite3_value_text(argv[0]);
    const int bytes = sqlite3_value_bytes(argv[0]);
    char* out = sqlite3_malloc(bytes + 1);
    if (!out) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    int w = bytes;
    for (int i = 0; i < bytes;) {
        const int start = i;
        U8_FWD_1(s, i, bytes);
        w -= i - start;
        memcpy(out + w, s + start, (size_t)(i - start));
    }
    out[bytes] = 0;
    sqlite3_result_text(ctx, out, bytes, sqlite3_free);
}

/* Whether s from byte i on starts with p, without case. */
static int StartsWithLower(const unsigned char* s, int i, int n, const unsigned char* p, int np) {
    for (int j = 0; j < np;)
        if (i >= n || NextLower(s, &i, n) != NextLower(p, &j, np)) return 0;
    return 1;
}

/* charindex(needle, haystack[, start]): the 1-based character position of needle in haystack at
 * or after start, 0 when absent or empty. Case is ignored in every script, as PostgreSQL's
 * strpos over lower() ignores it. */
static void CharIndexFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return;
    const unsigned char* needle = sqlite3_value_text(argv[0]);
    const unsigned char* hay = sqlite3_value_text(argv[1]);
    const int nlen = sqlite3_value_bytes(argv[0]);
    const int hlen = sqlite3_value_bytes(argv[1]);
    int start = argc > 2 ? sqlite3_value_int(argv[2]) : 1;
    if (start < 1) start = 1;
    int chars = 0;
    for (int i = 0; nlen > 0 && i < hlen;) {
        if (++chars >= start && StartsWithLower(hay, i, hlen, needle, nlen)) {
            sqlite3_result_int(ctx, chars);
            return;
        }
        NextLower(hay, &i, hlen);
    }
    sqlite3_result_int(ctx, 0);
}

/* The average of SQL Server: integers give an integer, cut toward zero. */
typedef struct {
    long long sum;
    double real;
    long long count;
    int anyReal;
} AvgState;

static void AvgStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    (void)argc;
    const int type = sqlite3_value_numeric_type(argv[0]);
    if (type == SQLITE_NULL) return;
    AvgState* s = sqlite3_aggregate_context(ctx, sizeof(AvgState));
    if (!s) return;
    if (type == SQLITE_INTEGER && !s->anyReal) {
        s->sum += sqlite3_value_int64(argv[0]);
    } else {
        if (!s->anyReal) {
            s->real = (double)s->sum;
            s->anyReal = 1;
        }
        s->real += sqlite3_value_double(argv[0]);
    }
    s->count++;
}

static void AvgFinal(sqlite3_context* ctx) {
    AvgState* s = sqlite3_aggregate_context(ctx, 0);
    if (!s || s->count == 0) return;
    if (s->anyReal)
        sqlite3_result_double(ctx, s->real / (double)s->count);
    else
        sqlite3_result_int64(ctx, s->sum / s->count);
}

/* Stand-ins for PostgreSQL's transaction and session locks, so that one statement text prepares
   on both databases. SQLite lets one writer in at a time, so there is nothing to lock; the
   session locks of SQLite installations are files beside the database. */
static void NoLockFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    (void)argc;
    (void)argv;
    sqlite3_result_null(ctx);
}

static void MainSchemaFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    (void)argc;
    (void)argv;
    sqlite3_result_text(ctx, "main", -1, SQLITE_STATIC);
}

static void NoHashFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    (void)argc;
    (void)argv;
    sqlite3_result_int(ctx, 0);
}

/* A LIKE pattern as tokens: a character in lower case, or one of these. */
enum { kAnyRun = -1, kAnyOne = -2 };

/* The pattern's tokens into out (room for one per byte); -1 when an escape ends the pattern. */
static int PatternTokens(const unsigned char* p, int n, UChar32 escape, int* out) {
    int count = 0;
    for (int i = 0; i < n;) {
        UChar32 c = NextLower(p, &i, n);
        if (escape >= 0 && c == escape) {
            if (i >= n) return -1;
            out[count++] = NextLower(p, &i, n);
        } else {
            out[count++] = c == '%' ? kAnyRun : c == '_' ? kAnyOne : c;
        }
    }
    return count;
}

/* Whether the text matches the tokens: "%" any run of characters, "_" one character. A run is
 * first taken as short as possible and grown one character at a time when the rest fails. */
static int MatchTokens(const int* p, int np, const unsigned char* t, int nt) {
    int pi = 0, ti = 0, run = -1, mark = 0;
    while (ti < nt) {
        if (pi < np && p[pi] == kAnyRun) {
            run = ++pi;
            mark = ti;
            continue;
        }
        if (pi < np) {
            int next = ti;
            const UChar32 c = NextLower(t, &next, nt);
            if (p[pi] == kAnyOne || p[pi] == c) {
                ++pi;
                ti = next;
                continue;
            }
        }
        if (run < 0) return 0;
        pi = run;
        NextLower(t, &mark, nt);
        ti = mark;
    }
    while (pi < np && p[pi] == kAnyRun) ++pi;
    return pi == np;
}

/* like(pattern, text[, escape]): "text LIKE pattern [ESCAPE escape]". */
static void LikeFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const unsigned char* pattern = sqlite3_value_text(argv[0]);
    const unsigned char* text = sqlite3_value_text(argv[1]);
    if (!pattern || !text) return;
    const int np = sqlite3_value_bytes(argv[0]), nt = sqlite3_value_bytes(argv[1]);
    if (np > sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    UChar32 escape = -1;
    if (argc == 3) {
        const unsigned char* e = sqlite3_value_text(argv[2]);
        const int ne = e ? sqlite3_value_bytes(argv[2]) : 0;
        int i = 0;
        if (ne > 0) escape = NextLower(e, &i, ne);
        if (ne == 0 || i != ne) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    int* tokens = sqlite3_malloc64((sqlite3_uint64)(np + 1) * sizeof(int));
    if (!tokens) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    const int count = PatternTokens(pattern, np, escape, tokens);
    sqlite3_result_int(ctx, count >= 0 && MatchTokens(tokens, count, text, nt));
    sqlite3_free(tokens);
}

/* lower(text) and upper(text) of every script, as PostgreSQL's, and orv_fold(text), the text a
 * search compares. */
enum { kToLower, kToUpper, kToFolded };

static void CaseFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    (void)argc;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    const unsigned char* s = sqlite3_value_text(argv[0]);
    const int n = sqlite3_value_bytes(argv[0]);
    const int to = (int)(intptr_t)sqlite3_user_data(ctx);
    /* A case pair may differ in length by a byte (U+023A and U+2C65): room for half again. */
    unsigned char* out = sqlite3_malloc64((sqlite3_uint64)n * 2 + 1);
    if (!out) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    int w = 0;
    for (int i = 0; i < n;) {
        const int start = i;
        UChar32 c;
        U8_NEXT(s, i, n, c);
        if (c < 0) {
            memcpy(out + w, s + start, (size_t)(i - start));
            w += i - start;
            continue;
        }
        c = to == kToUpper ? u_toupper(c) : to == kToFolded ? Folded(c) : u_tolower(c);
        U8_APPEND_UNSAFE(out, w, c);
    }
    sqlite3_result_text(ctx, (const char*)out, w, sqlite3_free);
}

/* The text indexes' tokenizer: the built-in trigram one, case-sensitive, over the text folded as
 * orv_fold folds it, so that an index finds what a search's LIKE over orv_fold finds. Offsets
 * given back are those of the text. */
typedef struct {
    fts5_tokenizer trigram;
    Fts5Tokenizer* instance;
} FoldedTrigram;

typedef struct {
    void* ctx;
    int (*token)(void*, int, const char*, int, int, int);
    const int* offsets; /* for each byte of the folded text, the text's byte it came from */
} FoldedTokens;

static int FoldedTrigramCreate(void* api, const char** args, int argCount, Fts5Tokenizer** out) {
    (void)args;
    (void)argCount;
    fts5_api* fts = api;
    void* data = 0;
    FoldedTrigram* t = sqlite3_malloc(sizeof(FoldedTrigram));
    if (!t) return SQLITE_NOMEM;
    int rc = fts->xFindTokenizer(fts, "trigram", &data, &t->trigram);
    static const char* const kSensitive[] = {"case_sensitive", "1"};
    if (rc == SQLITE_OK) rc = t->trigram.xCreate(data, (const char**)kSensitive, 2, &t->instance);
    if (rc != SQLITE_OK) {
        sqlite3_free(t);
        return rc;
    }
    *out = (Fts5Tokenizer*)t;
    return SQLITE_OK;
}

static void FoldedTrigramDelete(Fts5Tokenizer* tokenizer) {
    FoldedTrigram* t = (FoldedTrigram*)tokenizer;
    t->trigram.xDelete(t->instance);
    sqlite3_free(t);
}

static int FoldedToken(void* context, int flags, const char* token, int length, int start,
                      int end) {
    const FoldedTokens* c = context;
    return c->token(c->ctx, flags, token, length, c->offsets[start], c->offsets[end]);
}

static int FoldedTrigramTokenize(Fts5Tokenizer* tokenizer, void* ctx, int flags, const char* text,
                                int n, int (*token)(void*, int, const char*, int, int, int)) {
    FoldedTrigram* t = (FoldedTrigram*)tokenizer;
    const unsigned char* s = (const unsigned char*)text;
    const sqlite3_uint64 room = (sqlite3_uint64)n * 2 + 1;
    unsigned char* folded = sqlite3_malloc64(room);
    int* offsets = sqlite3_malloc64(room * sizeof(int));
    if (!folded || !offsets) {
        sqlite3_free(folded);
        sqlite3_free(offsets);
        return SQLITE_NOMEM;
    }
    int w = 0;
    for (int i = 0; i < n;) {
        const int start = i;
        UChar32 c;
        U8_NEXT(s, i, n, c);
        const int from = w;
        if (c < 0) {
            memcpy(folded + w, s + start, (size_t)(i - start));
            w += i - start;
        } else {
            U8_APPEND_UNSAFE(folded, w, Folded(c));
        }
        for (int k = from; k < w; ++k) offsets[k] = start;
    }
    offsets[w] = n;
    FoldedTokens context = {ctx, token, offsets};
    const int rc = t->trigram.xTokenize(t->instance, &context, flags, (const char*)folded, w,
                                        FoldedToken);
    sqlite3_free(folded);
    sqlite3_free(offsets);
    return rc;
}

/* The connection's FTS5 interface, or null when FTS5 is not built in. */
static fts5_api* Fts5Api(sqlite3* db) {
    fts5_api* api = 0;
    sqlite3_stmt* statement = 0;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, 0) == SQLITE_OK) {
        sqlite3_bind_pointer(statement, 1, (void*)&api, "fts5_api_ptr", 0);
        sqlite3_step(statement);
    }
    sqlite3_finalize(statement);
    return api;
}

static int RegisterUnicase(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    int rc = sqlite3_create_collation(db, "UNOCASE", SQLITE_UTF8, 0, UnicaseCompare);
    rc = rc ? rc : sqlite3_create_function(db, "like", 2, flags, 0, LikeFunc, 0, 0);
    rc = rc ? rc : sqlite3_create_function(db, "like", 3, flags, 0, LikeFunc, 0, 0);
    rc = rc ? rc : sqlite3_create_function(db, "lower", 1, flags, (void*)(intptr_t)kToLower, CaseFunc, 0, 0);
    rc = rc ? rc : sqlite3_create_function(db, "upper", 1, flags, (void*)(intptr_t)kToUpper, CaseFunc, 0, 0);
    rc = rc ? rc : sqlite3_create_function(db, "orv_fold", 1, flags, (void*)(intptr_t)kToFolded, CaseFunc, 0, 0);
    if (rc) return rc;
    fts5_api* fts = Fts5Api(db);
    if (!fts) return SQLITE_ERROR;
    fts5_tokenizer tokenizer = {FoldedTrigramCreate, FoldedTrigramDelete, FoldedTrigramTokenize};
    rc = fts->xCreateTokenizer(fts, "casefold_trigram", fts, &tokenizer, 0);
    /* The name of the indexes made before searches folded case, so that a database not yet set up
     * again still opens them; setup makes them again under the name above. */
    return rc ? rc : fts->xCreateTokenizer(fts, "unicase_trigram", fts, &tokenizer, 0);
}

#ifdef _WIN32
__declspec(dllexport)
#endif
int sqlite3_extension_init(sqlite3* db, char** errorMessage, const sqlite3_api_routines* api) {
    (void)errorMessage;
    SQLITE_EXTENSION_INIT2(api);
    const int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    int rc = SQLITE_OK;
    rc = rc ? rc : sqlite3_create_function(db, "getdate", 0, SQLITE_UTF8, 0, GetDateFunc, 0, 0);
    rc = rc ? rc : sqlite3_create_function(db, "datepart", 2, pure, 0, DatePartFunc, 0, 0);
    rc = rc ? rc : sqlite3_create_function(db, "datediff", 3, pure, 0, DateDiffFunc, 0, 0);
    rc = rc ? rc : sqlite3_create_function(db, "dateadd", 3, pure, 0, DateAddFunc, 0, 0);
    rc = rc ? rc : sqlite3_create_function(db, "len", 1, pure, 0, LenFunc, 0, 0);
    rc = rc ? rc : sqlite3_create_function(db, "reverse", 1, pure, 0, ReverseFunc, 0, 0);
    rc = rc ? rc : sqlite3_create_function(db, "charindex", 2, pure, 0, CharIndexFunc, 0, 0);
    rc = rc ? rc : sqlite3_create_function(db, "charindex", 3, pure, 0, CharIndexFunc, 0, 0);
    rc = rc ? rc : sqlite3_create_function(db, "orv_avg", 1, pure, 0, 0, AvgStep, AvgFinal);
    rc = rc ? rc : sqlite3_create_function(db, "pg_advisory_xact_lock", 1, SQLITE_UTF8, 0, NoLockFunc, 0, 0);
    rc = rc ? rc : sqlite3_create_function(db, "hashtext", 1, pure, 0, NoHashFunc, 0, 0);
    static const char* const sessionLocks[] = {"pg_try_advisory_lock", "pg_advisory_unlock",
                                               "pg_try_advisory_lock_shared",
                                               "pg_advisory_unlock_shared"};
    for (size_t i = 0; i < sizeof sessionLocks / sizeof *sessionLocks; ++i)
        rc = rc ? rc : sqlite3_create_function(db, sessionLocks[i], 2, SQLITE_UTF8, 0, NoLockFunc, 0, 0);
    rc = rc ? rc : sqlite3_create_function(db, "current_schema", 0, pure, 0, MainSchemaFunc, 0, 0);
    rc = rc ? rc : RegisterUnicase(db);
    return rc;
}
