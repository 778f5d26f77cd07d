// The attachment frames of the composer and the note editor: add, delete and list the files of
// an outbound message or a note. CUploadFrame holds the steps; each page says where its files
// go, which link table ties them to their owner and which ticket guards them.
#pragma once

#include <string>

#include "domain/AttachmentLinks.h"
#include "pages/framework/XMLDataClass.h"

class CUploadFrame : public CXMLDataClass {
public:
    int Run(PageEntry_t& entry) override;
    // The upload of the multipart file field "UPLOADFILE".
    void AddAttachment();

protected:
    // Where the frame's files lie: message attachments or note attachments.
    enum class FileFolder { Outbound, Note };
    CUploadFrame(CISAPIData* request, FileFolder folder);

    // Reads the owner from the URL (page specific).
    virtual void ReadOwner() = 0;
    // Throws kErrAccessDenied (or kErrInvalid for an unknown owner) unless the agent has the level
    // on the owner.
    virtual void CheckAccess(unsigned char level) = 0;
    // Stores the posted file: 0, kErrDiskFull or kErrMissingField (no file field).
    virtual int StoreFile(std::string& fileName, std::string& path, std::string& major,
                          std::string& minor, int& size);
    virtual const char* Disposition();
    virtual std::string ContentID() { return ""; }
    // Whom the frame's files belong to: their link rows name it.
    virtual domain::AttachmentOwner Owner() const = 0;
    virtual void ListAttachments() = 0;
    // Whether a delete whose link row was not found may still remove an unlinked attachment.
    virtual bool MayDeleteUnlinked() const { return false; }

    // The ticket of an outbound or inbound message or of a ticket note; kErrInvalid when there is
    // none.
    enum class TicketOf { Outbound, Inbound, Note };
    void RequireTicketLevel(TicketOf owner, int id, unsigned char level);
    [[noreturn]] void ThrowNoOwner();

    std::string Folder() const;
    bool IsNoteFolder() const { return m_folder == FileFolder::Note; }

private:
    void DeleteAttachment();

    FileFolder m_folder;
};

class CMsgAttach : public CUploadFrame {
public:
    explicit CMsgAttach(CISAPIData* request);

protected:
    void ReadOwner() override;
    void CheckAccess(unsigned char level) override;
    int StoreFile(std::string& fileName, std::string& path, std::string& major, std::string& minor,
                  int& size) override;
    domain::AttachmentOwner Owner() const override;
    void ListAttachments() override;

    int m_messageId = 0;
    int m_isInbound = 0;
    int m_noteId = 0;
    int m_noteType = 0;
};
