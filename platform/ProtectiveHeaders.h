// The headers every answer of the web server carries, pages, error pages, downloads and static
// files alike: scripts, frames and form targets only from this system (mail bodies shown in a
// message frame keep their own styles and, once the agent asks for them, their remote images),
// no framing by other sites, no guessing of content types, and no ticket URLs in the Referer
// that other sites would see.
#pragma once

#include <string>
#include <utility>

inline constexpr std::pair<const char*, const char*> kProtectiveHeaders[] = {
    {"Content-Security-Policy",
     "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
     "img-src 'self' data: http: https:; frame-src 'self'; frame-ancestors 'self'; "
     "form-action 'self'; base-uri 'self'; object-src 'none'"},
    {"X-Frame-Options", "SAMEORIGIN"},
    {"X-Content-Type-Options", "nosniff"},
    {"Referrer-Policy", "same-origin"},
};

// The same headers as header lines, each ended by CR LF.
inline std::string ProtectiveHeaderLines() {
    std::string lines;
    for (const auto& [name, value] : kProtectiveHeaders)
        lines.append(name).append(": ").append(value).append("\r\n");
    return lines;
}

// A stored file is never a page of this system: opened on its own it runs in a sandbox without
// scripts, forms or this origin, on top of the policy every answer carries.
inline std::string DownloadHeaderLines() {
    return ProtectiveHeaderLines() + "Content-Security-Policy: sandbox\r\n";
}
