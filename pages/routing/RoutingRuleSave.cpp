// Saving a routing rule: the posted rule form, the insert of a new rule and the update of a
// stored one with its address, agent, ticket-box and match-text lists.
#include "pages/routing/RoutingRules.h"
// The class comes first: the statement file reads its address rows.

#include <algorithm>
#include <variant>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "foundation/BaseUtils.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "pages/framework/FormIdList.h"
#include "pages/routing/RoutingRuleSave.sql.h"
#include "runtime/ISAPIData.h"

namespace {

constexpr size_t kAddressBytes = 255;
constexpr unsigned short kAlertTextBytes = 254;

using Address = CRoutingRules::Address;

// A comma list of addresses with every blank removed; reading stops at the first empty item.
std::vector<Address> ReadAddresses(const CISAPIData& request, const char* field) {
    std::string text;
    request.GetXMLFormString(field, text, false);
    CORVString list(text);
    std::vector<Address> rows;
    std::string item;
    while (list.GetNextItems(1, item)) {
        // Cutting would store, and then match, a different address than the one posted.
        if (item.size() > kAddressBytes)
            ORV_THROW(kErrRequiredValue, "An email address is longer than 255 characters", 0,
                      field);
        rows.push_back({0, item});
    }
    return rows;
}

// Stored rows keep their id when an identical (byte for byte) posted address takes them;
// the others are deleted, and posted addresses left over are inserted.
void SaveAddresses(CODBCConn& db, const CRoutingRules::AddressTable& table, int ruleId,
                   std::vector<Address>& posted) {
    for (const Address& row : table.select.All(db, ruleId)) {
        auto match = std::find_if(posted.begin(), posted.end(), [&](const Address& p) {
            return p.id == 0 && p.address == row.address;
        });
        if (match != posted.end())
            match->id = row.id;
        else
            table.remove.Run(db, row.id);
    }
    for (const Address& row : posted)
        if (row.id == 0) table.insert.Run(db, row.address, ruleId);
}

void InsertRouting(CODBCConn& db, int ruleId, const std::vector<int>& agents,
                   const std::vector<std::pair<int, int>>& boxes) {
    for (int agent : agents) kAddAgent.Run(db, agent, ruleId);
    for (const auto& [box, percentage] : boxes) kAddTicketBox.Run(db, percentage, box, ruleId);
}

}  // namespace

const CRoutingRules::AddressTable CRoutingRules::kMatchTo{kMatchToSelect, kMatchToDelete,
                                                          kMatchToInsert};
const CRoutingRules::AddressTable CRoutingRules::kMatchFrom{kMatchFromSelect, kMatchFromDelete,
                                                            kMatchFromInsert};
const CRoutingRules::AddressTable CRoutingRules::kForwardTo{kForwardToSelect, kForwardToDelete,
                                                            kForwardToInsert};
const CRoutingRules::AddressTable CRoutingRules::kForwardCc{kForwardCcSelect, kForwardCcDelete,
                                                            kForwardCcInsert};

void CRoutingRules::ReadSettings(std::initializer_list<Setting> settings) {
    for (const auto& [field, member] : settings) {
        if (const auto* flag = std::get_if<unsigned char TRoutingRules::*>(&member)) {
            unsigned char byte = 0;
            m_request->GetXMLFormByte(field, byte, false);
            m_rule.** flag = rules::Bit(byte);
            continue;
        }
        int value = 0;
        m_request->GetXMLFormInt(field, value, false);
        if (const auto* number = std::get_if<int32_t TRoutingRules::*>(&member))
            m_rule.** number = value;
        else
            this->*std::get<int CRoutingRules::*>(member) = value;
    }
}

void CRoutingRules::ReadForm() {
    const CISAPIData& form = *m_request;
    SetDefaults();
    TRoutingRules& r = m_rule;
    using R = TRoutingRules;

    std::string text;
    form.GetXMLFormString("RuleDescrip", text, false);
    if (text.empty())
        ORV_THROW(kErrRequiredValue, "Please specify a description for the routing rule", 0,
                  "RuleDescrip");
    CopyUtf8(r.m_RuleDescrip, sizeof r.m_RuleDescrip, text);

    ReadSettings({{"RuleEnabled", &R::m_IsEnabled}, {"AutoReplyEnabled", &R::m_AutoReplyEnable}});
    if (r.m_AutoReplyEnable)
        ReadSettings({{"AutoReplyStandardResponseId", &R::m_AutoReplyWithStdResponse}});
    ReadSettings({{"ForwardCopyEnabled", &R::m_ForwardEnable}});
    if (r.m_ForwardEnable) {
        ReadSettings({{"ForwardFromId", &R::m_ForwardFromAgent},
                      {"ForwardInTicket", &R::m_ForwardInTicket}});
        if (r.m_ForwardFromAgent == -1) {
            text.clear();
            form.GetXMLFormString("ForwardFromEmail", text, true);
            CopyUtf8(r.m_ForwardFromEmail, sizeof r.m_ForwardFromEmail, text);
            text.clear();
            form.GetXMLFormString("ForwardFromName", text, true);
            CopyUtf8(r.m_ForwardFromName, sizeof r.m_ForwardFromName, text);
        }
    }
    r.m_ForwardFromContact = r.m_ForwardFromAgent == 0 ? 1 : 0;

    ReadSettings({{"AssignOwnership", &R::m_AssignToAgentAlg},
                  {"AssignToAgentId", &R::m_AssignToAgent},
                  {"ShredEnabled", &R::m_DeleteImmediatelyEnable}});
    // The delete option is a choice, not a switch: stored as posted.
    if (r.m_DeleteImmediatelyEnable)
        form.GetXMLFormByte("DeleteOptionId", r.m_DeleteImmediately, false);
    int value = 1;
    form.GetXMLFormInt("AssignTicketBox", value, true);
    r.m_AssignToTicketBoxAlg = value;
    value = 0;
    form.GetXMLFormInt("AssignToTicketBoxId", value, true);
    r.m_AssignToTicketBox = value;
    text.clear();
    form.GetXMLFormString("AutoReplyEmailAddress", text, true);
    CopyUtf8(r.m_AutoReplyFrom, sizeof r.m_AutoReplyFrom, text);
    ReadSettings({{"MessageSourceTypeId", &R::m_MessageSourceTypeID},
                  {"PriorityID", &R::m_PriorityID},
                  {"AutoReplyQuoteMsg", &R::m_AutoReplyQuoteMsg},
                  {"AutoReplyCloseTicket", &R::m_AutoReplyCloseTicket},
                  {"AutoReplyInTicket", &R::m_AutoReplyInTicket},
                  {"AllowRemoteReply", &R::m_AllowRemoteReply},
                  {"DBMatchTextMaxID", &CRoutingRules::m_dbMatchTextMaxId},
                  {"MatchTextMaxID", &CRoutingRules::m_matchTextMaxId},
                  {"chkCreateNewTickets", &R::m_AssignUniqueTicketID},
                  {"MatchMethod", &R::m_MatchMethod},
                  {"AssignToTicketCategoryId", &R::m_AssignToTicketCategory},
                  {"AlertEnable", &R::m_AlertEnable},
                  {"AlertIncludeSubject", &R::m_AlertIncludeSubject},
                  {"ToOrFrom", &R::m_ToOrFrom},
                  {"ConsiderAllOwned", &R::m_ConsiderAllOwned},
                  {"DoProcessingRules", &R::m_DoProcessingRules}});

    // Exactly "Agent" names an agent; anything else a group, stored as its negated id.
    std::string kind;
    form.GetXMLFormString("AgentOrGroup", kind, false);
    const bool agent = kind == "Agent";
    value = 0;
    form.GetXMLFormInt(agent ? "Agent" : "Group", value, false);
    r.m_AlertToAgentID = agent ? value : -value;
    text.clear();
    form.GetXMLFormString("AlertText", text, true);
    CopyUtf8(r.m_AlertText, kAlertTextBytes + 1, text);

    m_matchTo = ReadAddresses(form, "MatchToAddressCollection");
    m_matchFrom = ReadAddresses(form, "MatchFromAddressCollection");
    m_matchTexts = rules::ReadMatchTexts(form, m_matchTextMaxId);

    std::string list;
    form.GetXMLFormString("AGRouteCollection", list, false);
    for (const int agent : ParseFormIdList(list, "AGRouteCollection"))
        if (agent > 0) m_agents.push_back(agent);
    // Pairs of ticket box and percentage; an odd last item has no percentage and is left out.
    form.GetXMLFormString("TBRouteCollection", list, false);
    const std::vector<int> boxes = ParseFormIdList(list, "TBRouteCollection");
    for (size_t i = 0; i + 1 < boxes.size(); i += 2)
        m_ticketBoxes.emplace_back(boxes[i], boxes[i + 1]);

    m_forwardTo = ReadAddresses(form, "ForwardToAddressCollection");
    m_forwardCc = ReadAddresses(form, "ForwardCcAddressCollection");

    if (r.m_AutoReplyEnable && !CORVString(r.m_AutoReplyFrom).IsValidEmailAddress()) {
        CORVString message;
        message.Format("The email address specified [%s] is invalid", r.m_AutoReplyFrom);
        ORV_THROW(kErrRequiredValue, message, 0, "AutoReplyEmailAddress");
    }
}

void CRoutingRules::Insert() {
    ReadForm();
    CDbTransaction transaction(Db());
    m_rule.m_OrderIndex = kMaxOrder.One(Db()).value_or(0) + 1;
    m_rule.m_HitCount = 0;
    m_rule.m_LastOwnerID = 0;
    m_rule.m_AssignToAgentEnable = 0;
    m_id = m_rule.Insert(Db().StatementQuery());

    for (auto [table, rows] : {std::pair{&kMatchTo, &m_matchTo},
                               {&kMatchFrom, &m_matchFrom},
                               {&kForwardTo, &m_forwardTo},
                               {&kForwardCc, &m_forwardCc}})
        for (const Address& row : *rows) table->insert.Run(Db(), row.address, m_id);
    rules::InsertMatchTexts(Db(), rules::MatchTable::Routing, m_id, m_matchTexts);
    InsertRouting(Db(), m_id, m_agents, m_ticketBoxes);
    transaction.Commit();
    NotifyAndInvalidate();
}

void CRoutingRules::Update() {
    if (m_id == 0) rules::FailGeneric();
    ReadForm();
    CODBCConn& db = Db();
    // A save is all or nothing: a failure part way leaves the stored rule as it was.
    CDbTransaction transaction(db);
    const TRoutingRules& r = m_rule;
    const int32_t id = m_id;
    const int32_t lastOwner = 0;

    if (kUpdateRule.Run(db, r.m_RuleDescrip, r.m_IsEnabled != 0, r.m_AutoReplyEnable != 0,
                        r.m_ForwardEnable != 0, r.m_AssignToTicketBoxAlg, r.m_AssignToAgentAlg,
                        r.m_DeleteImmediatelyEnable != 0, r.m_PriorityID, r.m_MessageSourceTypeID,
                        r.m_AssignToAgent, r.m_AssignToTicketBox, r.m_AssignUniqueTicketID != 0,
                        r.m_AssignToTicketCategory, r.m_AlertEnable != 0,
                        r.m_AlertIncludeSubject != 0, r.m_AlertToAgentID, r.m_AlertText,
                        r.m_ToOrFrom != 0, r.m_ConsiderAllOwned != 0, r.m_DoProcessingRules != 0,
                        lastOwner, r.m_MatchMethod, r.m_ForwardFromEmail, r.m_ForwardFromName,
                        r.m_ForwardInTicket != 0, r.m_AutoReplyInTicket != 0,
                        r.m_AllowRemoteReply != 0, id) == 0)
        rules::FailGeneric();
    if (r.m_DeleteImmediatelyEnable && kUpdateDelete.Run(db, r.m_DeleteImmediately, id) == 0)
        rules::FailGeneric();
    if (r.m_AutoReplyEnable &&
        kUpdateAutoReply.Run(db, r.m_AutoReplyWithStdResponse, r.m_AutoReplyQuoteMsg != 0,
                             r.m_AutoReplyCloseTicket != 0, r.m_AutoReplyFrom,
                             r.m_AutoReplyInTicket != 0, r.m_AllowRemoteReply != 0, id) == 0)
        rules::FailGeneric();

    SaveAddresses(db, kMatchTo, m_id, m_matchTo);
    for (const auto& clear : kClearRouting) clear.Run(db, id);
    InsertRouting(db, m_id, m_agents, m_ticketBoxes);
    SaveAddresses(db, kMatchFrom, m_id, m_matchFrom);

    if (r.m_ForwardEnable) {
        if (kUpdateForward.Run(db, r.m_ForwardFromAgent, r.m_ForwardFromContact != 0,
                               r.m_ForwardInTicket != 0, id) == 0)
            rules::FailGeneric();
        SaveAddresses(db, kForwardTo, m_id, m_forwardTo);
        SaveAddresses(db, kForwardCc, m_id, m_forwardCc);
    }

    rules::SaveMatchTexts(db, rules::MatchTable::Routing, m_id, m_matchTexts, m_dbMatchTextMaxId);
    transaction.Commit();
    NotifyAndInvalidate();
}
