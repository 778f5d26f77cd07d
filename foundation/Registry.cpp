// The configuration helpers over the configuration store: the registry's return codes are kept
// (0, 2 for a missing key or value, -1 for a value of the wrong type).
#include "foundation/Registry.h"

#include "foundation/Utf8.h"
#include "platform/ConfigStore.h"

namespace {
// Only the machine root exists in the store; the other roots have no keys.
bool KnownRoot(HKEY root) {
    return root == HKEY_LOCAL_MACHINE;
}

long Read(HKEY root, const char* subKey, const char* valueName, ConfigStore::Value& value) {
    if (!KnownRoot(root) || !subKey) return ERROR_FILE_NOT_FOUND;
    return ConfigStore::ReadValue(subKey, valueName ? valueName : "", value);
}

long Write(HKEY root, const char* subKey, const char* valueName, const ConfigStore::Value& v) {
    if (!KnownRoot(root) || !subKey) return ERROR_ACCESS_DENIED;
    return ConfigStore::WriteValue(subKey, valueName ? valueName : "", v);
}
}  // namespace

long RegReadString(HKEY root, const char* subKey, const char* valueName, std::string& out) {
    ConfigStore::Value v;
    long rc = Read(root, subKey, valueName, v);
    if (rc != ERROR_SUCCESS) return rc;
    if (v.type != ConfigStore::ValueType::String) return -1;
    // A stored value ends at its first zero byte, as a REG_SZ read does.
    out.assign(v.text.c_str());
    return ERROR_SUCCESS;
}

long RegReadStringW(HKEY root, const char* subKey, const char* valueName, std::wstring& out) {
    std::string narrow;
    long rc = RegReadString(root, subKey, valueName, narrow);
    if (rc == ERROR_SUCCESS) out = StringToWide(narrow.c_str());
    return rc;
}

long RegReadDWORD(HKEY root, const char* subKey, const char* valueName, DWORD& out) {
    ConfigStore::Value v;
    long rc = Read(root, subKey, valueName, v);
    if (rc != ERROR_SUCCESS) return rc;
    if (v.type != ConfigStore::ValueType::DWord) return -1;
    out = v.dword;
    return ERROR_SUCCESS;
}

long RegWriteString(HKEY root, const char* subKey, const char* valueName, const char* value) {
    ConfigStore::Value v;
    v.type = ConfigStore::ValueType::String;
    v.text = value ? value : "";
    return Write(root, subKey, valueName, v);
}

long RegWriteDWORD(HKEY root, const char* subKey, const char* valueName, DWORD value) {
    ConfigStore::Value v;
    v.type = ConfigStore::ValueType::DWord;
    v.dword = value;
    return Write(root, subKey, valueName, v);
}
