// Saving a routing rule: the posted rule form, the insert of a new rule and the update of a
// stored one with its address, agent, ticket-box and match-text lists.
#include "pages/routing/RoutingRules.h"
// The class comes first: the statement file reads its address rows.

#include <algorithm>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "pages/framework/FormIdList.h"
#include "pages/framework/FormReader.h"
#include "pages/routing/RoutingRuleSave.sql.h"
#include "runtime/ISAPIData.h"

namespace {

using Address = CRoutingRules::Address;

// A comma list of addresses with every blank removed; reading stops at the first empty item.
// field names the list in the error of an address too long.
std::vector<Address> SplitAddresses(const std::string& text, const char* field) {
    // No position is kept here: each GetNextItems call has to move on through list by itself, and
    // its false result is what ends the loop. The work is done on a copy, so the posted text stays
    // as it was.
    CORVString list(text);
    std::vector<Address> rows;
    std::string item;
    while (list.GetNextItems(1, item)) {
        // Cutting would store, and then match, a different address than the one posted.
        FitText(item, kAddressLimit, field);
        // Id 0 marks an address that has no stored row yet. SaveAddresses depends on this mark
        // both to find free posted addresses and to decide which ones to insert.
        rows.push_back({0, item});
    }
    return rows;
}

// Stored rows keep their id when an identical (byte for byte) posted address takes them;
// the others are deleted, and posted addresses left over are inserted.
void SaveAddresses(CODBCConn& db, const CRoutingRules::AddressTable& table, int ruleId,
                   std::vector<Address>& posted) {
    // With stored rows (7, a) and (8, b) and the posted addresses a and c, a takes id 7, row 8 is
    // removed because nothing posted equals b, and c still has id 0 and is inserted.
    for (const Address& row : table.select.All(db, ruleId)) {
        // Testing for id 0 lets each posted address be taken once only. If the same address is
        // stored twice but posted once, the first stored row claims it and the second is deleted.
        auto match = std::find_if(posted.begin(), posted.end(), [&](const Address& p) {
            return p.id == 0 && p.address == row.address;
        });
        if (match != posted.end())
            match->id = row.id;
        else
            table.remove.Execute(db, row.id);
    }
    // This has to follow the whole pass over the stored rows, since until then an id of 0 does not
    // yet mean that the address is new. The inserted entries keep id 0 in the caller's list.
    for (const Address& row : posted)
        if (row.id == 0) table.insert.Execute(db, row.address, ruleId);
}

// Only inserts, and never looks at what is stored. For a rule that already has agents or ticket
// boxes the old rows must be cleared first, as Update does, or they would remain beside the new
// ones.
void InsertRouting(CODBCConn& db, int ruleId, const std::vector<int>& agents,
                   const std::vector<std::pair<int, int>>& boxes) {
    for (int agent : agents) kAddAgent.Execute(db, agent, ruleId);
    // The pair holds the box first, but the statement takes the percentage first: the pair (12,
    // 40) is executed as 40, 12, ruleId.
    for (const auto& [box, percentage] : boxes) kAddTicketBox.Execute(db, percentage, box, ruleId);
}

}  // namespace

// Each table bundles the statements for one address list, filled by position: select, delete,
// insert. SaveAddresses uses all three, Insert only the last and LoadRule only the first, so one
// routine can serve four lists.
const CRoutingRules::AddressTable CRoutingRules::kMatchTo{kMatchToSelect, kMatchToDelete,
                                                          kMatchToInsert};
const CRoutingRules::AddressTable CRoutingRules::kMatchFrom{kMatchFromSelect, kMatchFromDelete,
                                                            kMatchFromInsert};
const CRoutingRules::AddressTable CRoutingRules::kForwardTo{kForwardToSelect, kForwardToDelete,
                                                            kForwardToInsert};
const CRoutingRules::AddressTable CRoutingRules::kForwardCc{kForwardCcSelect, kForwardCcDelete,
                                                            kForwardCcInsert};

// Both Insert and Update call this before they open a transaction, so a missing description, an
// address too long or an invalid reply address throws while the database is still untouched.
void CRoutingRules::ReadForm() {
    const CISAPIData& form = *m_request;
    // Several fields below are read only when their switch is on. Starting from the defaults gives
    // the skipped ones a defined value instead of one left from earlier use of m_rule.
    SetDefaults();
    RoutingRulesRow& r = m_rule;

    kDescriptionField.ReadInto(form, r);
    if (r.RuleDescrip.empty())
        ORV_THROW(kErrRequiredValue, "Please specify a description for the routing rule", 0,
                  "RuleDescrip");

    // The settings pass through this struct because many are posted as numbers while the row holds
    // flags: any value other than 0 becomes true.
    RuleSettings s;
    kEnabledForm.ReadInto(form, s);
    r.IsEnabled = s.enabled != 0;
    r.AutoReplyEnable = s.autoReply != 0;
    if (r.AutoReplyEnable) {
        kAutoReplyResponseField.ReadInto(form, s);
        r.AutoReplyWithStdResponse = s.autoReplyResponse;
    }
    kForwardField.ReadInto(form, s);
    r.ForwardEnable = s.forward != 0;
    if (r.ForwardEnable) {
        kForwardSenderForm.ReadInto(form, s);
        r.ForwardFromAgent = s.forwardFrom;
        r.ForwardInTicket = s.forwardInTicket != 0;
        // Only the sender value -1 makes the separate sender form be read; for other values the
        // sender's own fields keep their defaults.
        if (r.ForwardFromAgent == -1) kForwardFromForm.ReadInto(form, r);
    }
    // Derived from the sender value, not posted: 0 gives true, while 5 or -1 gives false.
    // WriteRule turns the flag back into 0 for the page.
    r.ForwardFromContact = r.ForwardFromAgent == 0;

    kOwnerForm.ReadInto(form, s);
    r.AssignToAgentAlg = s.ownerAlgorithm;
    r.AssignToAgent = s.owner;
    r.DeleteImmediatelyEnable = s.shred != 0;
    // The delete option is a choice, not a switch: stored as posted.
    if (r.DeleteImmediatelyEnable) kDeleteOptionField.ReadInto(form, r);
    const BoxAssignForm box = kBoxAssignForm.Read(form);
    r.AssignToTicketBoxAlg = box.algorithm;
    r.AssignToTicketBox = box.box;
    kAutoReplyFromField.ReadInto(form, r);
    kSettingsForm.ReadInto(form, s);
    r.MessageSourceTypeID = s.sourceType;
    r.PriorityID = s.priority;
    r.AutoReplyQuoteMsg = s.quote != 0;
    r.AutoReplyCloseTicket = s.closeTicket != 0;
    r.AutoReplyInTicket = s.replyInTicket != 0;
    r.AllowRemoteReply = s.remoteReply != 0;
    // Both maxima make a round trip through the page, where WriteRule put them. m_matchTextMaxId
    // must be set before ReadMatchTexts is called below, and m_dbMatchTextMaxId is handed to
    // SaveMatchTexts by Update.
    m_dbMatchTextMaxId = s.dbMatchTextMaxId;
    m_matchTextMaxId = s.matchTextMaxId;
    r.AssignUniqueTicketID = s.newTickets != 0;
    r.MatchMethod = s.matchMethod;
    r.AssignToTicketCategory = s.category;
    r.AlertEnable = s.alert != 0;
    r.AlertIncludeSubject = s.alertSubject != 0;
    r.ToOrFrom = s.toOrFrom != 0;
    r.ConsiderAllOwned = s.allOwned != 0;
    r.DoProcessingRules = s.processingRules != 0;

    // Exactly "Agent" names an agent; anything else a group, stored as its negated id.
    const bool agent = kAlertKindField.Read(form).kind == "Agent";
    // Agent 7 is stored as 7 and group 7 as -7. An id of 0 has no sign, so WriteRule shows it as
    // an agent whichever kind was posted.
    const int value = (agent ? kAlertAgentField : kAlertGroupField).Read(form).id;
    r.AlertToAgentID = agent ? value : -value;
    kAlertTextField.ReadInto(form, r);

    m_matchTo = SplitAddresses(kMatchToField.Read(form).text, "MatchToAddressCollection");
    m_matchFrom = SplitAddresses(kMatchFromField.Read(form).text, "MatchFromAddressCollection");
    m_matchTexts = rules::ReadMatchTexts(form, m_matchTextMaxId);

    const std::string agents = kAgentRoutesField.Read(form).list;
    // Ids of 0 or below are dropped without an error.
    for (const int agent : ParseFormIdList(agents, "AGRouteCollection"))
        if (agent > 0) m_agents.push_back(agent);
    // Pairs of ticket box and percentage; an odd last item has no percentage and is left out.
    const std::vector<int> boxes =
        ParseFormIdList(kBoxRoutesField.Read(form).list, "TBRouteCollection");
    // The list 3,60,4,40,5 gives (3, 60) and (4, 40). The bound is written as i + 1 because size()
    // - 1 would wrap around to a huge value for an empty list.
    for (size_t i = 0; i + 1 < boxes.size(); i += 2)
        m_ticketBoxes.emplace_back(boxes[i], boxes[i + 1]);

    m_forwardTo = SplitAddresses(kForwardToField.Read(form).text, "ForwardToAddressCollection");
    m_forwardCc = SplitAddresses(kForwardCcField.Read(form).text, "ForwardCcAddressCollection");

    // The reply address is checked only while auto reply is on, so a rule without it can be saved
    // with this field empty.
    if (r.AutoReplyEnable && !CORVString(r.AutoReplyFrom).IsValidEmailAddress()) {
        CORVString message;
        message.Format("The email address specified [%s] is invalid", r.AutoReplyFrom.c_str());
        ORV_THROW(kErrRequiredValue, message, 0, "AutoReplyEmailAddress");
    }
}

void CRoutingRules::Insert() {
    ReadForm();
    CDbTransaction transaction(Db());
    // New rules go to the end of the order: with a highest index of 6 the rule gets 7, and with no
    // rule stored it gets 1.
    m_rule.OrderIndex = kMaxOrder.One(Db()).value_or(0) + 1;
    m_rule.HitCount = 0;
    m_rule.LastOwnerID = 0;
    m_rule.AssignToAgentEnable = false;
    // The rule row comes first because its new id is needed by the address, match-text, agent and
    // ticket-box rows that follow.
    m_id = RoutingRulesRow::Insert(Db(), m_rule);

    // A new rule has no stored addresses to compare with, so the rows are inserted directly. The
    // pairs hold pointers to avoid copying the tables and lists.
    for (auto [table, rows] : {std::pair{&kMatchTo, &m_matchTo},
                               {&kMatchFrom, &m_matchFrom},
                               {&kForwardTo, &m_forwardTo},
                               {&kForwardCc, &m_forwardCc}})
        for (const Address& row : *rows) table->insert.Execute(Db(), row.address, m_id);
    rules::InsertMatchTexts(Db(), rules::MatchTable::Routing, m_id, m_matchTexts);
    InsertRouting(Db(), m_id, m_agents, m_ticketBoxes);
    transaction.Commit();
    NotifyAndInvalidate();
}

void CRoutingRules::Update() {
    // Id 0 stands for a rule not yet stored, so there is nothing to update.
    if (m_id == 0) rules::FailGeneric();
    ReadForm();
    CODBCConn& db = Db();
    // A save is all or nothing: a failure part way leaves the stored rule as it was.
    CDbTransaction transaction(db);
    const RoutingRulesRow& r = m_rule;
    const int32_t id = m_id;
    // Each update resets the stored last owner to 0, the value Insert starts with.
    const int32_t lastOwner = 0;

    // Hit count and order index are not among the arguments: m_rule holds only defaults for them
    // after ReadForm. A result of 0 counts as failure and ends the save before Commit.
    if (kUpdateRule.Execute(db, r.RuleDescrip, r.IsEnabled, r.AutoReplyEnable, r.ForwardEnable,
                            r.AssignToTicketBoxAlg, r.AssignToAgentAlg, r.DeleteImmediatelyEnable,
                            r.PriorityID, r.MessageSourceTypeID, r.AssignToAgent,
                            r.AssignToTicketBox, r.AssignUniqueTicketID, r.AssignToTicketCategory,
                            r.AlertEnable, r.AlertIncludeSubject, r.AlertToAgentID, r.AlertText,
                            r.ToOrFrom, r.ConsiderAllOwned, r.DoProcessingRules, lastOwner,
                            r.MatchMethod, r.ForwardFromEmail, r.ForwardFromName, r.ForwardInTicket,
                            r.AutoReplyInTicket, r.AllowRemoteReply, id) == 0)
        rules::FailGeneric();
    if (r.DeleteImmediatelyEnable && kUpdateDelete.Execute(db, r.DeleteImmediately, id) == 0)
        rules::FailGeneric();
    // The in-ticket and remote-reply flags are also in the main update above, so they are saved
    // even when auto reply is off; the other reply columns are not written then.
    if (r.AutoReplyEnable &&
        kUpdateAutoReply.Execute(db, r.AutoReplyWithStdResponse, r.AutoReplyQuoteMsg,
                                 r.AutoReplyCloseTicket, r.AutoReplyFrom, r.AutoReplyInTicket,
                                 r.AllowRemoteReply, id) == 0)
        rules::FailGeneric();

    SaveAddresses(db, kMatchTo, m_id, m_matchTo);
    // Agents and ticket boxes carry no row ids here, so they are replaced as a whole. Clearing
    // after InsertRouting would delete the rows just written.
    for (const auto& clear : kClearRouting) clear.Execute(db, id);
    InsertRouting(db, m_id, m_agents, m_ticketBoxes);
    SaveAddresses(db, kMatchFrom, m_id, m_matchFrom);

    // With forwarding off, the posted forward addresses are ignored and the stored ones stay,
    // ready for when the switch is turned on again.
    if (r.ForwardEnable) {
        if (kUpdateForward.Execute(db, r.ForwardFromAgent, r.ForwardFromContact, r.ForwardInTicket,
                                   id) == 0)
            rules::FailGeneric();
        SaveAddresses(db, kForwardTo, m_id, m_forwardTo);
        SaveAddresses(db, kForwardCc, m_id, m_forwardCc);
    }

    rules::SaveMatchTexts(db, rules::MatchTable::Routing, m_id, m_matchTexts, m_dbMatchTextMaxId);
    transaction.Commit();
    NotifyAndInvalidate();
}
