// The note editor's attachment frame: files of a ticket note or a contact note.
#pragma once

#include "pages/messages/MsgAttach.h"

class CNoteAttach : public CUploadFrame {
public:
    explicit CNoteAttach(CISAPIData* request);

protected:
    void ReadOwner() override;
    void CheckAccess(unsigned char level) override;
    domain::AttachmentOwner Owner() const override;
    void ListAttachments() override;

private:
    int m_noteId = 0;
    int m_noteType = 0;
};
