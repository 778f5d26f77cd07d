// The busy answer: the words, the page around them and the XML the pages' scripts read.
#include "host/BusyAnswer.h"

#include <strings.h>

#include <cstring>

#include "platform/ProtectiveHeaders.h"

namespace {

constexpr const char* kTitle = "The help desk is busy";
constexpr const char* kMessage =
    "The help desk is busy with other requests and could not take this one in time, so nothing "
    "was done. Please try again in a moment.";

// The code stays empty: nothing failed, and the words say all there is to do.
std::string ErrorXml() {
    return std::string("<root><error><title>") + kTitle + "</title><code></code><message>" +
           kMessage +
           "</message></error><postresults><complete>false</complete></postresults></root>";
}

// The frame every page of the help desk has (web/layout.orv): its style sheet, one title bar and
// the error panel that the pages' scripts read a refusal from. The data island at its end holds
// the error as the scripts' XML answers do.
std::string Page(bool retryLink) {
    std::string page =
        std::string(
            "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
            "<title>") +
        kTitle +
        "</title><link rel=\"stylesheet\" href=\"./stylesheets/standard.css\"></head><body>"
        "<header class=\"page-header\"><h1 id=\"pageTitle\">" +
        kTitle +
        "</h1></header><main class=\"content\"><section class=\"error-panel\" id=\"busyPage\" "
        "role=\"alert\"><p class=\"error-message\">" +
        kMessage + "</p>";
    // An empty address is the page itself: following it asks for the page again.
    if (retryLink) page += "<p class=\"error-actions\"><a href=\"\">Try again</a></p>";
    return page + "</section></main></body></html><XML id=\"docXML\">" + ErrorXml() + "</XML>";
}

}  // namespace

bool WantsXmlAnswer(std::string_view query) {
    while (!query.empty()) {
        const size_t end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        const std::string_view name = pair.substr(0, pair.find('='));
        for (const char* wanted : {"POSTXML", "OutputXML"})
            if (name.size() == std::strlen(wanted) &&
                strncasecmp(name.data(), wanted, name.size()) == 0)
                return true;
        if (end == std::string_view::npos) break;
        query.remove_prefix(end + 1);
    }
    return false;
}

std::string BusyAnswer(bool xml, bool retryLink) {
    const std::string body =
        xml ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + ErrorXml() : Page(retryLink);
    return std::string("HTTP/1.1 503 Service Unavailable\r\nContent-Type: ") +
           (xml ? "text/xml" : "text/html") +
           "; charset=utf-8\r\nRetry-After: " + std::to_string(kBusyRetrySeconds) +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
           ProtectiveHeaderLines() + "\r\n" + body;
}
