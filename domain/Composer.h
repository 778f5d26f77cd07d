// Saving and sending what an agent composed: the message row, its recipients as contacts, the
// ticket it starts or belongs to, its history, and the engine's queue with the approval rows, in
// one transaction over a connection and the acting agent.
#pragma once

#include <sqltypes.h>
#include <strings.h>

#include <string>
#include <tuple>
#include <vector>

namespace domain {

class CActor;

// What an agent composed in the composer window and asks to save as a draft or send: the
// message, the ticket it belongs to and the changes to that ticket that go with it.
struct ComposedMessage {
    // "save" keeps a draft; "keep" too, for a window left by the browser's own ways (back, a
    // reload, another page, closing it); anything else sends.
    std::string action;
    int ticketId = 0;
    int folderId = 0;
    int messageId = 0;
    int ticketBoxId = 0;
    int ticketPriority = 0;
    int messagePriority = 0;
    int signatureId = 0;
    unsigned char html = 0;
    int ticketState = 0;  // 0: open, or closed when closeTicket
    unsigned char closeTicket = 0;
    int categoryId = 0;
    int ownerId = 0;
    unsigned char routeToMe = 0;
    unsigned char readReceipt = 0;
    unsigned char deliveryConfirmation = 0;
    std::string to, cc, bcc, from, subject, body;
    int useTickler = 0;
    int ticklerOwnerId = -1;  // -1: not given
    int viewId = 0, parentViewId = 0;
    TIMESTAMP_STRUCT reopenDate = {};
    std::vector<std::tuple<int, std::string>> fields;  // custom ticket field, value
    // Some browsers post the lines of a plain-text body with bare line feeds.
    bool bareLineFeeds = false;

    // Actions match in any letter case, as every page's do: a "Save" must not send.
    bool Draft() const { return strcasecmp(action.c_str(), "save") == 0 || Keep(); }
    bool Keep() const { return strcasecmp(action.c_str(), "keep") == 0; }
};

// Where the composed message came from.
struct ComposeSource {
    enum Action : int { kNew = 1, kForward = 2, kReply = 3, kSendAgain = 5, kSendDraft = 6 };
    int action = kNew;
    int messageId = 0;  // the message answered, forwarded or sent again
    bool inbound = false;
};

// What the front end the agent works through adds to a save: the approval alerts raised and the
// log lines written through its engine. Without a front neither is.
class CComposerFront {
public:
    virtual ~CComposerFront() = default;
    virtual void RaiseApprovalRequestAlert(int alertId, const std::string& text) = 0;
    virtual void Log(const std::string& text) = 0;
};

class CComposer {
public:
    // front, when given, outlives the composer.
    explicit CComposer(CActor& actor, CComposerFront* front = nullptr);

    struct Saved {
        int messageId = 0;
        bool queued = false;    // sent: handed to the engine's queue
        bool approval = false;  // and waiting there for an approver
    };
    // Saves the message as a draft or sends it, with the new ticket it starts (newTicket) or
    // the changes to its stored ticket, in one transaction. The message must be the unsaved one
    // the agent's composer opened for the ticket, or a draft of the ticket not yet queued.
    Saved Save(const ComposedMessage& message, const ComposeSource& source, bool newTicket);

    // Whether the message is still the window's to write: the unsaved one the agent's composer
    // opened for the ticket, or a draft of the ticket not yet queued. A keep, which arrives as
    // the window goes and whose answer nobody reads, is saved only then: a message sent or
    // closed meanwhile (the window's Send or Leave went first) stays as it is.
    bool OpenInWindow(const ComposedMessage& message);

    // The ticket as stored before a save.
    struct StoredTicket {
        int ownerId = 0;
        int stateId = 0;
        int boxId = 0;
    };
    // Whether the list the window was opened from (the message's view and its parent view)
    // shows the message or its ticket after the save, before or after the ticket's changes, so
    // that it must be shown again.
    bool RefreshesView(const ComposedMessage& message, const ComposeSource& source, bool newTicket,
                       const StoredTicket& before);

    // The window closes without saving: the unsaved message (messageId) and unsaved new ticket
    // it opened go, which only their agent or an administrator may remove; a note it started
    // (noteId) goes with its files when the agent may edit the note's ticket; a stored ticket's
    // edit lock is released. Everything named is checked before anything is removed.
    void Close(int ticketId, int messageId, int noteId);

private:
    class CSave;

    CActor& m_actor;
    CComposerFront* m_front;
};

}  // namespace domain
