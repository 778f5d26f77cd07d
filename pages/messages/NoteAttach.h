// The note editor's attachment frame: files of a ticket note or a contact note.
#pragma once

#include "pages/messages/MsgAttach.h"

class CNoteAttach : public CUploadFrame {
public:
    explicit CNoteAttach(CISAPIData* request);

protected:
    void ReadOwner() override;
    void CheckAccess(unsigned char level) override;
    int StoreFile(std::string& fileName, std::string& path, std::string& major, std::string& minor,
                  int& size) override;
    std::string Folder() override;
    const char* Disposition() override { return "noteattachment"; }
    void InsertLink(int attachmentId) override;
    bool DeleteLink(int attachmentId) override;
    bool IsNoteFolder() const override { return true; }
    void ListAttachments() override;

private:
    int m_noteId = 0;
    int m_noteType = 0;
};
