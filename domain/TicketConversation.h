// CTicketConversation: one ticket's messages as threads of replies, and its notes' read counts
// for the acting agent. It reads without an access check: the caller has read the ticket first
// (domain::CTicket::Query).
#pragma once

#include <sqltypes.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace domain {

class CActor;

class CTicketConversation {
public:
    // (message id, inbound flag)
    using MsgKey = std::pair<int, unsigned char>;

    struct Message {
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
        MsgKey Key() const { return {id, inbound ? 1 : 0}; }
    };

    struct Options {
        // Inbound messages nest under what they answer too, not only outbound ones.
        bool threaded = false;
        // The ticket's deleted messages instead of its live ones.
        bool deleted = false;
        // Inbound messages dated by their sender rather than by their receipt.
        bool senderDates = false;
    };

    // Reads every message of the ticket, in the order of their dates.
    CTicketConversation(CActor& actor, int ticketId, const Options& options);

    // The messages that answer none of the others, in date order.
    std::vector<const Message*> Threads() const;
    // The replies to a message, in date order.
    std::vector<const Message*> Replies(const Message& message) const;

    struct NoteCounts {
        int total = 0;
        int unread = 0;  // by the acting agent
    };
    // Only notes after cutoff count, when there is one.
    NoteCounts Notes(const std::optional<TIMESTAMP_STRUCT>& cutoff) const;

private:
    CActor& m_actor;
    const int m_ticketId;
    std::map<MsgKey, Message> m_messages;
    std::multimap<MsgKey, MsgKey> m_replies;
    std::vector<MsgKey> m_dates;
};

}  // namespace domain
