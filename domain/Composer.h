// What an agent composed in the composer window and asks to save as a draft or send: the
// message, the ticket it belongs to and the changes to that ticket that go with it.
#pragma once

#include <sqltypes.h>

#include <string>
#include <tuple>
#include <vector>

struct ComposedMessage {
    std::string action;  // "save" keeps a draft; anything else sends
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

    bool Draft() const { return action == "save"; }
};
