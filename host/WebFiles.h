// The web folder: mapping URLs to files inside it (never outside), and content types.
#pragma once

#include <string>
#include <string_view>

// Percent-decodes a URL path; false for malformed escapes or a NUL byte.
bool DecodeUrlPath(std::string_view in, std::string& out);
// True when a URL path names an extension request (ends in ".orv", any case).
bool IsExtensionPath(std::string_view path);
// The file under root that a decoded URL path names, or "" when it names none or would leave
// root. Falls back to a case-insensitive match of each path segment.
std::string MapUrlToFile(const std::string& root, const std::string& urlPrefix,
                         std::string_view path, bool mustExist);
std::string_view ContentTypeFor(std::string_view path);
