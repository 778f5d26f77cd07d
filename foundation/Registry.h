// Configuration helpers: typed values (strings and DWORDs) under keys and sub-keys, kept in
// the configuration store (platform/ConfigStore). They return 0, an error code (2 = missing)
// or -1 (value of the wrong type) and never throw; callers set their default first.
#pragma once

#include <string>

#include "platform/ConfigStore.h"  // ORV_PRODUCT_KEY
#include "platform/WinTypes.h"

long RegReadString(HKEY root, const char* subKey, const char* valueName, std::string& out);
long RegReadStringW(HKEY root, const char* subKey, const char* valueName, std::wstring& out);
long RegReadDWORD(HKEY root, const char* subKey, const char* valueName, DWORD& out);
long RegWriteString(HKEY root, const char* subKey, const char* valueName, const char* value);
long RegWriteDWORD(HKEY root, const char* subKey, const char* valueName, DWORD value);
