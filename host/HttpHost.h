// The web server: accepts connections, serves the web folder and hands every ".orv" request
// to the loaded extension through a control block.
#pragma once

#include <memory>
#include <utility>  // ahead of Boost 1.74 Asio, which uses std::exchange without it

#include "host/HostConfig.h"
#include "platform/Isapi.h"

struct ExtensionApi {
    PFN_GETEXTENSIONVERSION getVersion = nullptr;
    PFN_HTTPEXTENSIONPROC proc = nullptr;
    PFN_TERMINATEEXTENSION terminate = nullptr;
};

class HttpHost {
public:
    HttpHost(const HostConfig& config, const ExtensionApi& extension);
    ~HttpHost();
    HttpHost(const HttpHost&) = delete;
    HttpHost& operator=(const HttpHost&) = delete;

    // Binds and starts the I/O threads; false with a message when the address is unusable.
    bool Start(std::string& error);
    unsigned short Port() const;
    // The HTTPS port; 0 when the host serves plain HTTP only.
    unsigned short HttpsPort() const;
    // Stops accepting, lets the extension end (its last answers still go out), then stops.
    void Stop();

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
