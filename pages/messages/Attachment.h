// CAttachment: the "Attachment" element of the message, note and standard-response pages, over
// the domain attachment (domain/Attachment.h), which holds the rules: reading, listing, file
// location and removal.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "domain/Attachment.h"
#include "pages/framework/XMLDataClass.h"

class CAttachment : public CXMLDataClass {
public:
    explicit CAttachment(CISAPIData* request);
    CAttachment(CISAPIData* request, const domain::CAttachment& found);
    // Lists hold whole copies: the attachment and the request it belongs to.
    CAttachment(const CAttachment& other);
    CAttachment& operator=(const CAttachment& other);

    // Never registered as a page.
    int Run(PageEntry_t& entry) override;

    // Loads the row of m_AttachmentID and looks for its file (771 without id or row).
    void Query();
    // Remove the row of m_AttachmentID and its file; a file that cannot be removed is left
    // behind quietly.
    void Delete();
    void DeleteNoteAttachment();

    // One "Attachment" element under the current element of the page document.
    void GenerateXML();

    // Append the owner's attachments, ordered by file name, to list (which is not cleared).
    void ListInboundAttachments(int inboundMessageId, std::list<CAttachment>& list);
    void ListOutboundAttachments(int outboundMessageId, std::list<CAttachment>& list);
    void ListStdResponseAttachments(int standardResponseId, std::list<CAttachment>& list);
    void ListNoteAttachments(int noteId, int noteTypeId, std::list<CAttachment>& list);

    const domain::AttachmentRow& Row() const { return m_found.Row(); }
    domain::AttachmentRow& Row() { return m_found.Row(); }
    bool FileExists() const { return m_found.FileExists(); }
    bool IsInfected() const { return m_found.IsInfected(); }
    const std::string& FilePath() const { return m_found.FilePath(); }

    // The row Query reads and Delete removes; a listed attachment's own id.
    int m_AttachmentID = 0;

private:
    void Append(const std::vector<domain::CAttachment>& found, std::list<CAttachment>& list);

    domain::CAttachment m_found;
};
