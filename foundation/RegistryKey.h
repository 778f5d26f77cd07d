// CRegistryKey: a key of the configuration store with wide names, opened or created at
// construction; failures to open or create throw tlm::Exception.
#pragma once

#include <string>

#include "platform/WinTypes.h"

using REGSAM = DWORD;
constexpr REGSAM ORV_KEY_READ = 0x20019;
constexpr REGSAM ORV_KEY_WRITE = 0x20006;
constexpr REGSAM ORV_KEY_ALL_ACCESS = 0xF003F;

class CRegistryKey {
public:
    enum Mode { CreateKey = 0, OpenKey = 1 };

    // mode 0 creates the key, 1 opens it; any other mode opens nothing.
    CRegistryKey(const wchar_t* subKey, int mode, REGSAM access);
    ~CRegistryKey() { Close(); }
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    void Create();
    void Open();
    void Close() { m_open = false; }
    bool IsOpen() const { return m_open; }

    // The helpers' codes: 0, 2 missing, 11 (ERROR_BAD_FORMAT) for a value of another type.
    long SetDWORD(const wchar_t* name, DWORD value);
    long SetString(const wchar_t* name, const std::wstring& value);
    long GetString(const wchar_t* name, std::wstring& out);
    long GetDWORD(const wchar_t* name, DWORD& out);

private:
    bool m_open = false;
    HKEY m_root = HKEY_LOCAL_MACHINE;
    const wchar_t* m_subKey;
    REGSAM m_access;
};
