// File answers: stored and archived attachments ("download") and the three plug-in installer
// pages, which report whether their installer is in the web folder and send it on request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pages/framework/XMLDataClass.h"

class CDownload : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;
    int Run(PageEntry_t& entry) override;

private:
    void SendArchived(PageEntry_t& entry, int archiveId);
    void SendAttachment(PageEntry_t& entry, int attachmentId, bool noteFolder);
    int FindByContentID(const std::string& contentId, const int* messageId, bool inbound);
    int FindInboundByLocation(const std::string& location);
    // Refuses (kErrAccessDenied) an agent who can read none of the tickets the attachment belongs
    // to.
    void RequireAttachmentRead(int attachmentId);
};

// One installer page: the installer's path under the web folder, the name offered and the
// element written when the file is not sent.
class CDownloadPlugin : public CXMLDataClass {
public:
    CDownloadPlugin(CISAPIData* request, const char* installer, const char* fileName,
                    const char* element)
        : CXMLDataClass(request),
          m_installer(installer),
          m_fileName(fileName),
          m_element(element) {}
    int Run(PageEntry_t& entry) override;

private:
    const char* m_installer;
    const char* m_fileName;
    const char* m_element;
};

class CDownload3cxPlugin : public CDownloadPlugin {
public:
    explicit CDownload3cxPlugin(CISAPIData* request)
        : CDownloadPlugin(request, "plug-ins/3cxplug.exe", "3cxplug.exe", "PLUG") {}
};

class CDownloadAcrobat : public CDownloadPlugin {
public:
    explicit CDownloadAcrobat(CISAPIData* request)
        : CDownloadPlugin(request, "plug-ins/AcroRead.exe", "AcroRead.exe", "AcrobatReader") {}
};

class CDownloadSvg : public CDownloadPlugin {
public:
    explicit CDownloadSvg(CISAPIData* request)
        : CDownloadPlugin(request, "plug-ins/SVGView.exe", "SVGView.exe", "SVG") {}
};
