// CTicketHistory: the page "tickethistory": one ticket as a conversation, its inbound and
// outbound messages arranged as threads of replies, then its notes, each with the agent's read
// state. With ShowBodies every message also carries its content as the message view shows it
// (prepared body, addresses, attachments) and every note its whole text. It only reads.
#pragma once

#include <sqltypes.h>

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "pages/framework/XMLDataClass.h"

class CTicket;

class CTicketHistory : public CXMLDataClass {
public:
    // (message id, inbound flag)
    using MsgKey = std::pair<int, unsigned char>;

    struct MsgRow {
        int32_t id = 0;
        unsigned char inbound = 0;
        std::string subject;
        std::string emailFrom;
        int32_t priorityId = 0;
        int32_t agentId = 0;
        int32_t replyToMsgId = 0;
        bool replyToIsInbound = false;
        int32_t contactId = 0;
        int32_t outboundTypeId = 0;
        int32_t outboundStateId = 0;
        std::optional<TIMESTAMP_STRUCT> date;
        int32_t attachCount = 0;
        auto Columns() {
            return std::tie(id, inbound, subject, emailFrom, priorityId, agentId, replyToMsgId,
                            replyToIsInbound, contactId, outboundTypeId, outboundStateId, date,
                            attachCount);
        }
    };

    explicit CTicketHistory(CISAPIData* request);

    int Run(PageEntry_t& entry) override;

    void GenerateXML(int ticketId);
    void ListMessageChildren(const MsgKey& key);
    void GenerateMessageXML(const MsgRow& row);
    void ListNotes(int ticketId);
    void ListHeaderChoices(const CTicket& ticket);
    void GetNoteCounts(int ticketId, int& total, int& unread);
    // The message's content under the current element, as the message view prepares it.
    void WriteMessageContent(const MsgRow& row);

    int MaxMsgThreads = 0;
    int MaxNoteThreads = 0;
    unsigned char ShowTicketDetails = 0;
    unsigned char Threaded = 0;
    unsigned char ShowBodies = 0;
    int IsDeleted = 0;

private:
    int m_dateMode = 0;
    std::map<MsgKey, MsgRow> m_messages;
    std::multimap<MsgKey, MsgKey> m_replies;
    std::vector<MsgKey> m_dates;
};
