// Reading one column of a fetched row with SQLGetData, whole, into a plain value: how typed
// statements and the table records read every value, so that no value needs a buffer of a width
// chosen in advance. Columns are read in select-list order, each once.
#pragma once

#include <sqltypes.h>

#include <cstdint>
#include <string>

// Each answers false when the column is NULL; out then holds its zero (0, false, "", a zero date).
// A driver failure throws ODBCError_t (kErrDbLongData).
bool ReadColumn(SQLHSTMT handle, SQLUSMALLINT column, int32_t& out);
bool ReadColumn(SQLHSTMT handle, SQLUSMALLINT column, int64_t& out);
bool ReadColumn(SQLHSTMT handle, SQLUSMALLINT column, bool& out);
bool ReadColumn(SQLHSTMT handle, SQLUSMALLINT column, unsigned char& out);
bool ReadColumn(SQLHSTMT handle, SQLUSMALLINT column, TIMESTAMP_STRUCT& out);
bool ReadColumn(SQLHSTMT handle, SQLUSMALLINT column, std::string& out);
