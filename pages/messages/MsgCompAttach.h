// The composer's attachment frame: files of an outbound message, or (message 0) uploads kept
// in the "Signatures" folder and linked to nothing.
#pragma once

#include "pages/messages/MsgAttach.h"

class CMsgCompAttach : public CMsgAttach {
public:
    explicit CMsgCompAttach(CISAPIData* request);

protected:
    void ReadOwner() override;
    void CheckAccess(unsigned char level) override;
    const char* Disposition() override;
    std::string ContentID() override;
    bool MayDeleteUnlinked() const override { return m_messageId <= 0; }
    void ListAttachments() override;
};
