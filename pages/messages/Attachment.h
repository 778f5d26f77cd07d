// CAttachment: one Attachments row with the place of its file on disk. Messages, notes and
// standard responses list their attachments through it; it reads rows through the link tables
// and removes a row with its file, leaving reference counting to the caller.
#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "db/records/Records.h"
#include "db/rows/Rows.h"
#include "domain/Attachment.h"
#include "pages/framework/XMLDataClass.h"

class CODBCConn;
class CODBCQuery;

// An upload to be stored as an Attachments row; texts longer than their columns are cut.
struct NewAttachment {
    std::string location, mediaType, mediaSubType, disposition, fileName;
    int fileSize = 0;
    int scanState = 0;
    std::string virusName, contentId;
};
// Inserts the row (not inbound) and answers its id.
int InsertAttachment(CODBCConn& db, const NewAttachment& file);
// The record as the table's row, for the shared virus scan.
AttachmentsRow AsRow(const TAttachments& record);

class CAttachment : public CXMLDataClass, public TAttachments {
public:
    explicit CAttachment(CISAPIData* request);
    // Lists hold whole copies: the row, the request it belongs to and the file-exists flag.
    CAttachment(const CAttachment& other);
    CAttachment& operator=(const CAttachment& other);

    // Never registered as a page.
    int Run(PageEntry_t& entry) override;

    // Loads the row of m_AttachmentID and looks for its file (771 without id or row).
    void Query();
    // Remove the row and its file; a file that cannot be removed is left behind quietly.
    void Delete();
    void DeleteNoteAttachment();

    // One "Attachment" element under the current element of the page document.
    void GenerateXML();

    // Append the owner's attachments, ordered by file name, to list (which is not cleared).
    void ListInboundAttachments(int inboundMessageId, std::list<CAttachment>& list);
    void ListOutboundAttachments(int outboundMessageId, std::list<CAttachment>& list);
    void ListStdResponseAttachments(int standardResponseId, std::list<CAttachment>& list);
    void ListNoteAttachments(int noteId, int noteTypeId, std::list<CAttachment>& list);

    bool FileExists() const { return m_fileExists; }
    bool IsInfected() const;
    // The full path found by Query or a list; empty when the stored location would leave its
    // folder.
    const std::string& FilePath() const { return m_filePath; }

    // One attachment as the list statements read it.
    struct Row {
        int32_t id = 0;
        std::string location, mediaType, mediaSubType, disposition, fileName;
        int32_t fileSize = 0;
        std::optional<int32_t> scanState;
        std::string virusName, contentId;
        bool inbound = false;
        auto Columns() {
            return std::tie(id, location, mediaType, mediaSubType, disposition, fileName, fileSize,
                            scanState, virusName, contentId, inbound);
        }
    };

private:
    // Each row into this object's columns, its file looked for, and a copy onto list.
    void Collect(const std::vector<Row>& rows, bool noteFolder, std::list<CAttachment>& list);
    void LocateFile(bool noteFolder);
    void DeleteRowAndFile(bool noteFolder);

    bool m_fileExists = false;
    std::string m_filePath;
};
