// The configuration store: typed values (string, DWORD) under keys and sub-keys, kept in one
// human-readable file shared with the engine service. The file format is described in README.md.
#pragma once

#include <cstdint>
#include <string>

// The product key; sub-keys are "<ORV_PRODUCT_KEY>\\MsgComponent" and "...\\VirusScanner".
#define ORV_PRODUCT_KEY "Software\\Corvane\\Lumora Tidewell"

namespace ConfigStore {

enum class ValueType { String, DWord };

struct Value {
    ValueType type = ValueType::String;
    std::string text;    // String values
    uint32_t dword = 0;  // DWord values
};

// Path of the store: the environment variable ORV_CONFIG (read on every call), else
// "<current folder>/run/tidewell.conf".
std::string FilePath();

// Folder of the lock and event files: the value "RunPath" under the product key, else the
// folder that holds the store file.
std::string RunFolder();

// Results are the helpers' codes: 0, 2 (key or value missing), 5 (store not writable),
// 11 (store file not readable as a store).
long ReadValue(const std::string& key, const std::string& name, Value& out);
long WriteValue(const std::string& key, const std::string& name, const Value& value);
long DeleteValue(const std::string& key, const std::string& name);
// 0 when the key or one of its sub-keys holds a value or was created, else 2.
long KeyExists(const std::string& key);
long CreateKey(const std::string& key);

// Counts the writes this process has made to any store file (successful or not). Readers that
// keep values in memory compare it to notice this process's own changes without a file access.
uint64_t WriteGeneration();

// The text escapes of the file format, exposed for tests and tools.
std::string EscapeText(const std::string& raw, bool isName);
bool UnescapeText(const std::string& escaped, std::string& out);

}  // namespace ConfigStore
