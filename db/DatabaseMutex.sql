-- A lock of the installation held by a session of PostgreSQL until it gives it back or ends:
-- taken without waiting (1 when taken), given back, and probed by a shared take that is given
-- back at once, so that two probes do not see each other. Its key is the installation's schema
-- and the lock's number: installations in schemas of one database stay apart. SQLite's
-- stand-ins only let the texts prepare.
-- kTryLock "DatabaseMutex.TryLock": int32_t(int32_t)
SELECT CASE WHEN pg_try_advisory_lock(hashtext(current_schema()), ?) THEN 1 ELSE 0 END;

-- kUnlock "DatabaseMutex.Unlock": int32_t(int32_t)
SELECT CASE WHEN pg_advisory_unlock(hashtext(current_schema()), ?) THEN 1 ELSE 0 END;

-- kTryShared "DatabaseMutex.TryShared": int32_t(int32_t)
SELECT CASE WHEN pg_try_advisory_lock_shared(hashtext(current_schema()), ?) THEN 1 ELSE 0 END;

-- kUnlockShared "DatabaseMutex.UnlockShared": int32_t(int32_t)
SELECT CASE WHEN pg_advisory_unlock_shared(hashtext(current_schema()), ?) THEN 1 ELSE 0 END;
