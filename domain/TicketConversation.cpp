// The thread view of a ticket: one query fetches every message and the reply structure is built
// in memory, so that a page writes it in one pass with replies nested inside the message they
// answer.
#include "domain/TicketConversation.h"

#include "db/Statement.h"
#include "domain/Actor.h"
#include "domain/TicketConversation.sql.h"

namespace domain {

namespace {

using Message = CTicketConversation::Message;

}  // namespace

CTicketConversation::CTicketConversation(CActor& actor, int ticketId, const Options& options)
    : m_actor(actor), m_ticketId(ticketId) {
    CSqlBuilder slots;
    slots
        .Text("inboundDate",
              options.senderDates ? SqlText("EmailDateTime") : SqlText("DateReceived"))
        .Text("deleted", options.deleted ? SqlText("IsDeleted=1") : SqlText("IsDeleted=0"));
    for (Message m : kMessages.All(actor.Db(), slots, ticketId, ticketId)) {
        // Unthreaded, an inbound message starts a thread of its own whatever it answers.
        if (!options.threaded && m.inbound) {
            m.replyToMsgId = 0;
            m.replyToIsInbound = false;
        }
        const MsgKey key = m.Key();
        m_dates.push_back(key);
        if (options.threaded || !m.inbound)
            m_replies.emplace(MsgKey{m.replyToMsgId, m.replyToIsInbound ? 1 : 0}, key);
        m_messages[key] = std::move(m);
    }
}

std::vector<const Message*> CTicketConversation::Threads() const {
    std::vector<const Message*> threads;
    for (const MsgKey& key : m_dates) {
        const Message& m = m_messages.at(key);
        if (m_messages.count(MsgKey{m.replyToMsgId, m.replyToIsInbound ? 1 : 0}) == 0)
            threads.push_back(&m);
    }
    return threads;
}

std::vector<const Message*> CTicketConversation::Replies(const Message& message) const {
    std::vector<const Message*> replies;
    const MsgKey key = message.Key();
    auto [from, to] = m_replies.equal_range(key);
    for (auto it = from; it != to; ++it) {
        auto found = m_messages.find(it->second);
        // A message listed as its own reply would never end.
        if (found == m_messages.end() || it->second == key) continue;
        replies.push_back(&found->second);
    }
    return replies;
}

CTicketConversation::NoteCounts CTicketConversation::Notes(
    const std::optional<TIMESTAMP_STRUCT>& cutoff) const {
    const int agent = m_actor.AgentId();
    const std::optional<NoteCountsRow> counts =
        cutoff ? kNoteCountsAfter.One(m_actor.Db(), m_ticketId, *cutoff, agent, m_ticketId, *cutoff)
               : kNoteCounts.One(m_actor.Db(), m_ticketId, agent, m_ticketId);
    NoteCounts out;
    if (counts) {
        out.total = counts->all;
        out.unread = counts->all - counts->read;
    }
    return out;
}

}  // namespace domain
