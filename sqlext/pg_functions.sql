-- SQL Server functions the help desk's statements use, for PostgreSQL. Run in the schema of
-- the help-desk tables (the statements reach them through the search path).
CREATE EXTENSION IF NOT EXISTS citext;

CREATE OR REPLACE FUNCTION getdate() RETURNS timestamp(3) LANGUAGE sql STABLE
AS $$ SELECT localtimestamp(3) $$;

-- Week days count from Sunday = 1; weeks start on Sunday and 1 January is in week 1.
CREATE OR REPLACE FUNCTION datepart(part text, d timestamp) RETURNS integer LANGUAGE sql IMMUTABLE
AS $$
  SELECT CASE lower(part)
    WHEN 'year' THEN extract(year FROM d)::int
    WHEN 'quarter' THEN extract(quarter FROM d)::int
    WHEN 'month' THEN extract(month FROM d)::int
    WHEN 'dayofyear' THEN extract(doy FROM d)::int
    WHEN 'day' THEN extract(day FROM d)::int
    WHEN 'week' THEN ((extract(doy FROM d)::int - 1
                       + extract(dow FROM date_trunc('year', d))::int) / 7) + 1
    WHEN 'weekday' THEN extract(dow FROM d)::int + 1
    WHEN 'hour' THEN extract(hour FROM d)::int
    WHEN 'minute' THEN extract(minute FROM d)::int
    WHEN 'second' THEN floor(extract(second FROM d))::int
    WHEN 'millisecond' THEN (floor(extract(milliseconds FROM d))::int % 1000)
  END
$$;

-- Boundaries of the part crossed between a and b, as SQL Server counts them.
CREATE OR REPLACE FUNCTION datediff(part text, a timestamp, b timestamp) RETURNS integer
LANGUAGE sql IMMUTABLE
AS $$
  SELECT CASE lower(part)
    WHEN 'year' THEN (extract(year FROM b) - extract(year FROM a))::int
    WHEN 'quarter' THEN ((extract(year FROM b) * 4 + extract(quarter FROM b))
                       - (extract(year FROM a) * 4 + extract(quarter FROM a)))::int
    WHEN 'month' THEN ((extract(year FROM b) * 12 + extract(month FROM b))
                     - (extract(year FROM a) * 12 + extract(month FROM a)))::int
    WHEN 'day' THEN (b::date - a::date)
    WHEN 'dayofyear' THEN (b::date - a::date)
    WHEN 'weekday' THEN (b::date - a::date)
    WHEN 'week' THEN (floor((b::date - date '1970-01-04') / 7.0)
                    - floor((a::date - date '1970-01-04') / 7.0))::int
    WHEN 'hour' THEN (extract(epoch FROM date_trunc('hour', b) - date_trunc('hour', a)) / 3600)::int
    WHEN 'minute' THEN (extract(epoch FROM date_trunc('minute', b) - date_trunc('minute', a)) / 60)::int
    WHEN 'second' THEN extract(epoch FROM date_trunc('second', b) - date_trunc('second', a))::int
    WHEN 'millisecond' THEN round(extract(epoch FROM b - a) * 1000)::int
  END
$$;

CREATE OR REPLACE FUNCTION dateadd(part text, n integer, d timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE
AS $$
  SELECT CASE lower(part)
    WHEN 'year' THEN d + make_interval(years => n)
    WHEN 'quarter' THEN d + make_interval(months => 3 * n)
    WHEN 'month' THEN d + make_interval(months => n)
    WHEN 'dayofyear' THEN d + make_interval(days => n)
    WHEN 'day' THEN d + make_interval(days => n)
    WHEN 'weekday' THEN d + make_interval(days => n)
    WHEN 'week' THEN d + make_interval(weeks => n)
    WHEN 'hour' THEN d + make_interval(hours => n)
    WHEN 'minute' THEN d + make_interval(mins => n)
    WHEN 'second' THEN d + make_interval(secs => n)
    WHEN 'millisecond' THEN d + make_interval(secs => n / 1000.0)
  END
$$;

-- Characters without trailing blanks, as SQL Server's LEN counts.
CREATE OR REPLACE FUNCTION len(s text) RETURNS integer LANGUAGE sql IMMUTABLE
AS $$ SELECT length(rtrim(s, ' ')) $$;

CREATE OR REPLACE FUNCTION charindex(needle text, haystack text) RETURNS integer
LANGUAGE sql IMMUTABLE
AS $$ SELECT CASE WHEN needle = '' THEN 0 ELSE strpos(lower(haystack), lower(needle)) END $$;

CREATE OR REPLACE FUNCTION charindex(needle text, haystack text, start integer) RETURNS integer
LANGUAGE sql IMMUTABLE
AS $$
  SELECT CASE WHEN needle = '' THEN 0
    ELSE coalesce(nullif(strpos(lower(substr(haystack, greatest(start, 1))), lower(needle)), 0)
                  + greatest(start, 1) - 1, 0) END
$$;

-- Text as a search compares it: in lower case, the final sigma as the sigma, so that 'ΝΊΚΟΣ' finds
-- 'Νίκος' (lower() makes a capital sigma the medial one); the same as orv_fold of the SQLite
-- extension (sqlext/orvsqlext.c). Case folding also joins a few rarer letters with their usual
-- forms (the micro sign, the long s, the Greek symbol forms); each such letter costs every row a
-- search tests another pass over its text, and these are left apart. The text indexes of searched
-- columns hold the trigrams of this text: a change to it must come with indexes of a new name,
-- which setup builds in place of the old.
CREATE OR REPLACE FUNCTION orv_fold(s text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT replace(lower(s), U&'\03C2', U&'\03C3') $$;

-- The average of SQL Server: integers give an integer, cut toward zero.
CREATE OR REPLACE FUNCTION orv_avg_step(state bigint[], x bigint) RETURNS bigint[]
LANGUAGE sql IMMUTABLE STRICT
AS $$ SELECT ARRAY[state[1] + x, state[2] + 1] $$;

CREATE OR REPLACE FUNCTION orv_avg_step(state bigint[], x integer) RETURNS bigint[]
LANGUAGE sql IMMUTABLE STRICT
AS $$ SELECT ARRAY[state[1] + x, state[2] + 1] $$;

CREATE OR REPLACE FUNCTION orv_avg_step(state bigint[], x smallint) RETURNS bigint[]
LANGUAGE sql IMMUTABLE STRICT
AS $$ SELECT ARRAY[state[1] + x, state[2] + 1] $$;

CREATE OR REPLACE FUNCTION orv_avg_final(state bigint[]) RETURNS integer
LANGUAGE sql IMMUTABLE
AS $$ SELECT CASE WHEN state[2] = 0 THEN NULL ELSE (state[1] / state[2])::int END $$;

CREATE OR REPLACE FUNCTION orv_avg_final_big(state bigint[]) RETURNS bigint
LANGUAGE sql IMMUTABLE
AS $$ SELECT CASE WHEN state[2] = 0 THEN NULL ELSE state[1] / state[2] END $$;

CREATE OR REPLACE FUNCTION orv_avg_step_num(state numeric[], x numeric) RETURNS numeric[]
LANGUAGE sql IMMUTABLE STRICT
AS $$ SELECT ARRAY[state[1] + x, state[2] + 1] $$;

CREATE OR REPLACE FUNCTION orv_avg_final_num(state numeric[]) RETURNS numeric
LANGUAGE sql IMMUTABLE
AS $$ SELECT CASE WHEN state[2] = 0 THEN NULL ELSE state[1] / state[2] END $$;

CREATE OR REPLACE FUNCTION orv_avg_step_real(state float8[], x float8) RETURNS float8[]
LANGUAGE sql IMMUTABLE STRICT
AS $$ SELECT ARRAY[state[1] + x, state[2] + 1] $$;

CREATE OR REPLACE FUNCTION orv_avg_final_real(state float8[]) RETURNS float8
LANGUAGE sql IMMUTABLE
AS $$ SELECT CASE WHEN state[2] = 0 THEN NULL ELSE state[1] / state[2] END $$;

DROP AGGREGATE IF EXISTS orv_avg(smallint);
DROP AGGREGATE IF EXISTS orv_avg(integer);
DROP AGGREGATE IF EXISTS orv_avg(bigint);
DROP AGGREGATE IF EXISTS orv_avg(numeric);
DROP AGGREGATE IF EXISTS orv_avg(float8);
CREATE AGGREGATE orv_avg(smallint) (SFUNC = orv_avg_step, STYPE = bigint[],
                                    FINALFUNC = orv_avg_final, INITCOND = '{0,0}');
CREATE AGGREGATE orv_avg(integer) (SFUNC = orv_avg_step, STYPE = bigint[],
                                   FINALFUNC = orv_avg_final, INITCOND = '{0,0}');
CREATE AGGREGATE orv_avg(bigint) (SFUNC = orv_avg_step, STYPE = bigint[],
                                  FINALFUNC = orv_avg_final_big, INITCOND = '{0,0}');
CREATE AGGREGATE orv_avg(numeric) (SFUNC = orv_avg_step_num, STYPE = numeric[],
                                   FINALFUNC = orv_avg_final_num, INITCOND = '{0,0}');
CREATE AGGREGATE orv_avg(float8) (SFUNC = orv_avg_step_real, STYPE = float8[],
                                  FINALFUNC = orv_avg_final_real, INITCOND = '{0,0}');

-- After rows were written with explicit keys, moves the table's identity sequence past them.
CREATE OR REPLACE FUNCTION orv_reset_identity(tbl text) RETURNS bigint LANGUAGE plpgsql
AS $$
DECLARE
  col text;
  seq text;
  top bigint;
BEGIN
  SELECT a.attname INTO col
    FROM pg_attribute a
   WHERE a.attrelid = to_regclass(tbl) AND a.attidentity <> '' AND NOT a.attisdropped
   LIMIT 1;
  IF col IS NULL THEN
    SELECT a.attname INTO col
      FROM pg_attribute a
     WHERE a.attrelid = to_regclass(tbl) AND pg_get_serial_sequence(tbl, a.attname) IS NOT NULL
     LIMIT 1;
  END IF;
  IF col IS NULL THEN
    RETURN NULL;
  END IF;
  seq := pg_get_serial_sequence(tbl, col);
  EXECUTE format('SELECT max(%I) FROM %s', col, to_regclass(tbl)) INTO top;
  IF top IS NULL THEN
    PERFORM setval(seq, 1, false);
  ELSE
    PERFORM setval(seq, top, true);
  END IF;
  RETURN top;
END
$$;
