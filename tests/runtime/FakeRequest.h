// An in-memory control block for driving the request object without a web server: a body of
// which the "server" pre-reads a part and hands out the rest through ReadClient.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/Isapi.h"

struct FakeRequest {
    FakeRequest(std::string method, std::string path, std::string query, std::string body = {},
                size_t preRead = std::string::npos);

    void SetContentType(const std::string& type) { variables["CONTENT_TYPE"] = type; }

    EXTENSION_CONTROL_BLOCK ecb{};
    std::string method, path, query, body;
    std::map<std::string, std::string> variables;
    std::vector<DWORD> reads;  // sizes ReadClient handed out
    size_t readPosition = 0;
    bool failReads = false;         // ReadClient reports a failure
    bool stopAfterPreRead = false;  // ReadClient delivers nothing more
    // What the request got back through the callbacks.
    std::vector<std::string> statuses, headers;
    std::string written;
    int doneCount = 0;
};
