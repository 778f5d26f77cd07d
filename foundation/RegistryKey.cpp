// CRegistryKey over the configuration store.
#include "foundation/RegistryKey.h"

#include "foundation/BaseUtils.h"
#include "foundation/Exceptions.h"
#include "foundation/Utf8.h"
#include "platform/ConfigStore.h"

namespace {
// Builds the message from the store's code and the key name and always throws, so code after a
// call runs only on success. A null key name is shown as an empty one.
[[noreturn]] void ThrowKeyError(long code, const wchar_t* format, const wchar_t* subKey) {
    tlm::Exception e;
    FormatSystemError(e.m_text, DWORD(code), format, subKey ? subKey : L"");
    throw e;
}

// The same code 2 as for a missing value: callers can't tell a key that isn't open from an absent
// value by the code alone.
long NotOpen() {
    return ERROR_FILE_NOT_FOUND;
}
}  // namespace

// Only the pointer is kept, so the caller's text must outlive this object; each later read or
// write converts it again.
CRegistryKey::CRegistryKey(const wchar_t* subKey, int mode, REGSAM access)
    : m_subKey(subKey), m_access(access) {
    if (mode == CreateKey)
        Create();
    else if (mode == OpenKey)
        Open();
}

void CRegistryKey::Create() {
    long rc = ConfigStore::CreateKey(WideToString(m_subKey));
    if (rc != ERROR_SUCCESS) ThrowKeyError(rc, L"Failed to create the registry key %ls.", m_subKey);
    m_open = true;
}

// The flag is set only after the store has confirmed the key, since the readers and writers test
// nothing else before they use it.
void CRegistryKey::Open() {
    long rc = ConfigStore::KeyExists(WideToString(m_subKey));
    if (rc != ERROR_SUCCESS) ThrowKeyError(rc, L"Failed to open the registry key %ls.", m_subKey);
    m_open = true;
}

long CRegistryKey::SetDWORD(const wchar_t* name, DWORD value) {
    if (!m_open) return NotOpen();
    ConfigStore::Value v;
    v.type = ConfigStore::ValueType::DWord;
    v.dword = value;
    return ConfigStore::WriteValue(WideToString(m_subKey), WideToString(name), v);
}

long CRegistryKey::SetString(const wchar_t* name, const std::wstring& value) {
    if (!m_open) return NotOpen();
    ConfigStore::Value v;
    v.text = WideToString(value.c_str());
    return ConfigStore::WriteValue(WideToString(m_subKey), WideToString(name), v);
}

// On any error `out` keeps its old value, so a default set beforehand survives. The text ends at
// its first zero character.
long CRegistryKey::GetString(const wchar_t* name, std::wstring& out) {
    if (!m_open) return NotOpen();
    ConfigStore::Value v;
    long rc = ConfigStore::ReadValue(WideToString(m_subKey), WideToString(name), v);
    if (rc != ERROR_SUCCESS) return rc;
    if (v.type != ConfigStore::ValueType::String) return ERROR_BAD_FORMAT;
    out = StringToWide(v.text.c_str());
    return ERROR_SUCCESS;
}

long CRegistryKey::GetDWORD(const wchar_t* name, DWORD& out) {
    if (!m_open) return NotOpen();
    ConfigStore::Value v;
    long rc = ConfigStore::ReadValue(WideToString(m_subKey), WideToString(name), v);
    if (rc != ERROR_SUCCESS) return rc;
    if (v.type != ConfigStore::ValueType::DWord) return ERROR_BAD_FORMAT;
    out = v.dword;
    return ERROR_SUCCESS;
}
