// Ticket-box administration: list, show, insert, update and delete boxes with their hanging
// rows, and the bulk operations over all tickets of a box. Nothing here runs in a transaction:
// a failure leaves the steps already done in place.
#include "pages/tickets/TicketBox.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "db/ODBCQuery.h"
#include "db/records/PersonalData.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AdminRequest.h"
#include "pages/framework/FormIdList.h"
#include "pages/routing/MailServerForm.h"
#include "pages/tickets/TicketFieldValue.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

constexpr int kPageFailure = 771;
constexpr int kNotUnique = 1540;
constexpr int kBadAddress = 1541;
constexpr int kDefaultBox = 1;
constexpr int kObjectTypeTicketBox = 2;
constexpr int32_t kViewTypeTicketBox = 6;
constexpr int32_t kViewSortField = 2;

[[noreturn]] void Fail(int line) {
    throw CORVException("TicketBox", line, kPageFailure, CORVString(5u), 1, "");
}
[[noreturn]] void Fail(int line, int code, const char* text) {
    throw CORVException("TicketBox", line, code, CORVString(text), 1, "");
}

int IntOrZero(int32_t value, SQLLEN len) {
    return len == SQL_NULL_DATA ? 0 : value;
}
std::string TextOrEmpty(const char* value, SQLLEN len) {
    return len == SQL_NULL_DATA ? std::string() : std::string(value);
}

// A posted text of at most 255 bytes (cut at a character boundary).
std::string ReadText255(const CISAPIData& r, const std::string& name) {
    char buffer[256] = {};
    ReadFormText(r, name.c_str(), buffer, sizeof buffer);
    return buffer;
}
int ReadInt(const CISAPIData& r, const std::string& name) {
    int32_t value = 0;
    ReadFormInt(r, name.c_str(), value);
    return value;
}
unsigned char ReadSwitch(const CISAPIData& r, const std::string& name) {
    unsigned char value = 0;
    ReadFormSwitch(r, name.c_str(), value);
    return value;
}
std::vector<int> ReadIdList(const CISAPIData& r, const char* name, bool optional) {
    std::string text;
    if (!r.GetXMLFormString(name, text, optional)) return {};
    return ParseFormIdList(text, name);
}
std::string Numbered(const char* name, int id) {
    return name + std::to_string(id);
}

}  // namespace

CTicketBox::CTicketBox(CISAPIData* request) : CXMLDataClass(request), m_ticket(request, 0) {
    m_row.m_AutoReplyQuoteMsg = 1;
    m_row.m_AutoReplyInTicket = 1;
}

int CTicketBox::Run(PageEntry_t& entry) {
    RequireAdmin();
    const AdminTarget_t target = ReadAdminTarget(*m_request);
    m_id = target.id;
    const std::string& action = target.action;
    if (m_request->PageName() != "editticketbox") {
        if (action == "delete") {
            if (m_id == 0) Fail(__LINE__);
            Delete();
        }
        List();
        return 0;
    }
    if (action == "update") {
        Update();
    } else if (action == "insert") {
        Insert();
    } else if (action == "move") {
        MoveAllTickets();
    } else if (action == "deleteAll") {
        if (m_id == 0) Fail(__LINE__);
        DeleteAllTickets();
    } else if (action == "modify") {
        if (m_id == 0) Fail(__LINE__);
        ChangeStateOfAllTickets();
    } else if (m_id != 0) {
        Query();
    } else {
        GenerateXML();
        entry.title = "New Ticket Box";
    }
    return 0;
}

std::vector<int> CTicketBox::CollectIds(const char* sql, int value) {
    CODBCQuery& q = *m_request->m_statement;
    int32_t box = value, id = 0;
    SQLLEN len = 0;
    q.Initialize(1, 0);
    q.BindParam(box);
    q.BindCol(id, &len);
    q.Execute(sql);
    std::vector<int> ids;
    while (q.Fetch() == 0)
        if (len != SQL_NULL_DATA) ids.push_back(id);
    return ids;
}

void CTicketBox::List() {
    CODBCQuery& q = *m_request->m_statement;
    std::map<int, int> counts;
    {
        int32_t box = 0, count = 0;
        SQLLEN boxLen = 0, countLen = 0;
        q.Initialize(1, 0);
        q.BindCol(box, &boxLen);
        q.BindCol(count, &countLen);
        q.Execute(
            "SELECT TicketBoxID,COUNT(*) FROM Tickets WHERE IsDeleted=0 GROUP BY TicketBoxID");
        while (q.Fetch() == 0) counts[IntOrZero(box, boxLen)] = IntOrZero(count, countLen);
    }
    int32_t box = 0, assigned = 0;
    SQLLEN boxLen = 0, nameLen = 0, descriptionLen = 0, assignedLen = 0;
    char name[51] = {}, description[256] = {};
    q.Initialize(1, 0);
    q.BindCol(box, &boxLen);
    q.BindCol(name, sizeof name, &nameLen);
    q.BindCol(description, sizeof description, &descriptionLen);
    q.BindCol(assigned, &assignedLen);
    q.Execute(
        "SELECT DISTINCT TicketBoxID,Name,Description,AssignToTicketBox FROM TicketBoxes LEFT "
        "OUTER JOIN RoutingRules ON TicketBoxes.TicketBoxID = RoutingRules.AssignToTicketBox "
        "ORDER BY Name ");
    CXMLDocument& doc = PageDoc();
    while (q.Fetch() == 0) {
        doc.AddElement("TicketBox", nullptr, false, true);
        const int e = doc.GetChild();
        const auto count = counts.find(box);
        doc.SetAttribute(e, "ID", box);
        doc.SetAttribute(e, "Name", TextOrEmpty(name, nameLen));
        doc.SetAttribute(e, "Description", TextOrEmpty(description, descriptionLen));
        doc.SetAttribute(e, "InUse", assignedLen == SQL_NULL_DATA ? 0 : 1);
        doc.SetAttribute(e, "Count", count == counts.end() ? 0 : count->second);
    }
    doc.AddElement("RefreshLeftPane", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "Value", m_refreshLeftPane ? 1 : 0);
}

void CTicketBox::Query() {
    CODBCQuery& q = *m_request->m_statement;
    m_row.m_TicketBoxID = m_id;
    if (m_row.Query(q) != 0) Fail(__LINE__);
    if (m_row.m_AutoReplyWithStdResponse != 0) {
        int32_t id = m_row.m_AutoReplyWithStdResponse;
        char subject[101] = {};
        SQLLEN len = 0;
        q.Initialize(1, 0);
        q.BindParam(id);
        q.BindCol(subject, sizeof subject, &len);
        q.Execute("SELECT Subject FROM StandardResponses WHERE StandardResponseID=?");
        if (q.Fetch() == 0) m_stdResponseSubject = TextOrEmpty(subject, len);
    }
    int32_t box = m_id;
    {
        int32_t field = 0;
        unsigned char required = 0, viewed = 0, setDefault = 0;
        char value[256] = {};
        SQLLEN l[5] = {};
        q.Initialize(1, 0);
        q.BindParam(box);
        q.BindCol(field, &l[0]);
        q.BindColBit(required, &l[1]);
        q.BindColBit(viewed, &l[2]);
        q.BindColBit(setDefault, &l[3]);
        q.BindCol(value, sizeof value, &l[4]);
        q.Execute(
            "SELECT TicketFieldID,IsRequired,IsViewed,SetDefault,DefaultValue FROM "
            "TicketFieldsTicketBox WHERE TicketBoxID=? ORDER BY TicketFieldsTicketBoxID");
        while (q.Fetch() == 0)
            m_fields.push_back(
                {IntOrZero(field, l[0]), l[1] == SQL_NULL_DATA ? (unsigned char)0 : required,
                 l[2] == SQL_NULL_DATA ? (unsigned char)0 : viewed,
                 l[3] == SQL_NULL_DATA ? (unsigned char)0 : setDefault, TextOrEmpty(value, l[4])});
    }
    {
        int32_t v[6] = {};
        SQLLEN l[6] = {};
        q.Initialize(1, 0);
        q.BindParam(box);
        for (int i = 0; i < 6; ++i) q.BindCol(v[i], &l[i]);
        q.Execute(
            "SELECT AutoActionID,AutoActionVal,AutoActionFreq,AutoActionEventID,AutoActionTypeID,"
            "AutoActionTargetID FROM AutoActions WHERE TicketBoxID=? ORDER BY AutoActionID");
        while (q.Fetch() == 0) {
            AutoAction_t a{IntOrZero(v[0], l[0]), IntOrZero(v[1], l[1]), IntOrZero(v[2], l[2]),
                           IntOrZero(v[3], l[3]), IntOrZero(v[4], l[4]), IntOrZero(v[5], l[5])};
            m_nextAutoActionId = std::max(m_nextAutoActionId, a.id + 1);
            m_actions.push_back(a);
        }
    }
    {
        int32_t owner = -m_id, id = 0, type = 0;
        char value[256] = {}, note[256] = {};
        SQLLEN l[4] = {};
        q.Initialize(1, 0);
        q.BindParam(owner);
        q.BindCol(id, &l[0]);
        q.BindCol(type, &l[1]);
        q.BindCol(value, sizeof value, &l[2]);
        q.BindCol(note, sizeof note, &l[3]);
        q.Execute(
            "SELECT PersonalDataID,PersonalDataTypeID,DataValue,Note FROM PersonalData WHERE "
            "AgentID = ? ORDER BY PersonalDataID");
        while (q.Fetch() == 0) {
            PersonalData_t p{IntOrZero(id, l[0]), IntOrZero(type, l[1]), TextOrEmpty(value, l[2]),
                             TextOrEmpty(note, l[3])};
            m_nextPersonalDataId = std::max(m_nextPersonalDataId, p.id + 1);
            m_personalData.push_back(std::move(p));
        }
    }
    GenerateXML();
}

void CTicketBox::GenerateXML() {
    CXMLDocument& doc = PageDoc();
    doc.AddElement("TicketBox", nullptr, false, true);
    doc.EnterElement();
    const int e = doc.GetCurrent();
    const TTicketBoxes& r = m_row;
    doc.SetAttribute(e, "ID", r.m_TicketBoxID);
    doc.SetAttribute(e, "Name", r.m_Name);
    doc.SetAttribute(e, "Description", r.m_Description);
    doc.SetAttribute(e, "AgeAlertingEnabled", r.m_AgeAlertingEnabled);
    doc.SetAttribute(e, "AgeAlertingThresholdMins", r.m_AgeAlertingThresholdMins);
    doc.SetAttribute(e, "RequireGetOldest", r.m_RequireGetOldest);
    doc.SetAttribute(e, "UnreadMode", r.m_UnreadMode);
    doc.SetAttribute(e, "FromFormat", r.m_FromFormat);
    doc.SetAttribute(e, "LowWaterMark", r.m_LowWaterMark);
    doc.SetAttribute(e, "HighWaterMark", r.m_HighWaterMark);
    doc.SetAttribute(e, "AutoReplyEnable", r.m_AutoReplyEnable);
    doc.SetAttribute(e, "AutoReplyWithStdResponse", r.m_AutoReplyWithStdResponse);
    doc.SetAttribute(e, "AutoReplyThreshHoldMins", r.m_AutoReplyThreshHoldMins);
    doc.SetAttribute(e, "AutoReplyQuoteMsg", r.m_AutoReplyQuoteMsg);
    doc.SetAttribute(e, "AutoReplyCloseTicket", r.m_AutoReplyCloseTicket);
    doc.SetAttribute(e, "AutoReplyInTicket", r.m_AutoReplyInTicket);
    doc.SetAttribute(e, "HeaderID", r.m_HeaderID);
    doc.SetAttribute(e, "FooterID", r.m_FooterID);
    doc.SetAttribute(e, "FooterLocation", r.m_FooterLocation);
    doc.SetAttribute(e, "OwnerID", r.m_OwnerID);
    doc.SetAttribute(e, "DefaultEmailAddress", r.m_DefaultEmailAddress);
    doc.SetAttribute(e, "DefaultEmailAddressName", r.m_DefaultEmailAddressName);
    doc.SetAttribute(e, "MaxPersonalDataID", m_nextPersonalDataId);
    doc.SetAttribute(e, "MaxAutoActionID", m_nextAutoActionId);
    doc.SetAttribute(e, "MessageDestinationID", r.m_MessageDestinationID);
    CORVString subject(m_stdResponseSubject.c_str());
    subject.EscapeJavaScript(true);
    doc.SetAttribute(e, "AutoReplyStdResponseName", subject.c_str());
    for (const PersonalData_t& p : m_personalData) {
        doc.AddElement("PersonalData", nullptr, false, true);
        const int c = doc.GetChild();
        doc.SetAttribute(c, "ID", p.id);
        doc.SetAttribute(c, "TypeID", p.typeId);
        doc.SetAttribute(c, "Value", p.value);
        doc.SetAttribute(c, "Note", p.note);
    }
    for (const FieldSetting_t& f : m_fields) {
        doc.AddElement("TicketFields", nullptr, false, true);
        const int c = doc.GetChild();
        doc.SetAttribute(c, "TFID", f.fieldId);
        doc.SetAttribute(c, "IsRequired", f.isRequired);
        doc.SetAttribute(c, "IsViewed", f.isViewed);
        doc.SetAttribute(c, "SetDefault", f.setDefault);
        doc.SetAttribute(c, "DefaultValue", f.defaultValue);
    }
    for (const AutoAction_t& a : m_actions) {
        doc.AddElement("AutoActions", nullptr, false, true);
        const int c = doc.GetChild();
        doc.SetAttribute(c, "ID", a.id);
        doc.SetAttribute(c, "Val", a.val);
        doc.SetAttribute(c, "Freq", a.freq);
        doc.SetAttribute(c, "EventID", a.eventId);
        doc.SetAttribute(c, "TypeID", a.typeId);
        doc.SetAttribute(c, "TargetID", a.targetId);
    }
    doc.LeaveElement();

    ListTicketBoxHeaders();
    ListTicketBoxFooters();
    ListTicketBoxOwners();
    ListTicketBoxNames(doc);
    ListPersonalDataTypes();
    ListAutoActionTypes();
    ListAutoActionEvents();
    ListTicketStates();

    CODBCQuery& q = *m_request->m_statement;
    int32_t id = 0;
    char text[256] = {};
    SQLLEN idLen = 0, textLen = 0;
    doc.AddElement("TicketFields", nullptr, false, true);
    doc.EnterElement();
    q.Initialize(1, 0);
    q.BindCol(id, &idLen);
    q.BindCol(text, sizeof text, &textLen);
    q.Execute("SELECT TicketFieldID,Description FROM TicketFields ORDER BY Description");
    while (q.Fetch() == 0) {
        doc.AddElement("TicketField", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "ID", IntOrZero(id, idLen));
        doc.SetAttribute(doc.GetChild(), "Description", TextOrEmpty(text, textLen));
    }
    doc.LeaveElement();

    ListMessageDestinations();
    if (doc.GetTagName(doc.GetChild()) != "MessageDestinations")
        doc.AddElement("MessageDestinations", nullptr, false, true);
    doc.EnterElement();
    doc.FindChildElement("MessageDestination");
    doc.AddElement("MessageDestination", nullptr, true, true);
    doc.SetAttribute(doc.GetChild(), "ID", 0);
    doc.SetAttribute(doc.GetChild(), "Address", "Select Message Destination");
    doc.LeaveElement();

    if (m_row.m_TicketBoxID == 0) {
        ListAllAgentNames();
        return;
    }
    int32_t box = m_row.m_TicketBoxID;
    const struct {
        const char* element;
        const char* sql;
    } groups[] = {
        {"Group",
         "SELECT DISTINCT Agents.AgentID,Agents.Name FROM Agents INNER JOIN TicketBoxViews ON "
         "Agents.AgentID = TicketBoxViews.AgentID WHERE TicketBoxViews.TicketBoxID=? ORDER BY "
         "Agents.Name"},
        {"AgentNames",
         "SELECT AgentID,Name FROM Agents WHERE IsDeleted=0 AND IsEnabled=1 AND AgentID NOT IN "
         "(SELECT AgentID FROM TicketBoxViews WHERE TicketBoxID=?) ORDER BY Name"},
    };
    for (const auto& g : groups) {
        doc.AddElement(g.element, nullptr, false, true);
        doc.EnterElement();
        q.Initialize(1, 0);
        q.BindParam(box);
        q.BindCol(id, &idLen);
        q.BindCol(text, sizeof text, &textLen);
        q.Execute(g.sql);
        while (q.Fetch() == 0) {
            doc.AddElement("Agent", nullptr, false, true);
            doc.SetAttribute(doc.GetChild(), "ID", IntOrZero(id, idLen));
            doc.SetAttribute(doc.GetChild(), "Name", TextOrEmpty(text, textLen));
        }
        doc.LeaveElement();
    }
}

void CTicketBox::ReadForm() {
    const CISAPIData& r = *m_request;
    TTicketBoxes& row = m_row;
    row.m_TicketBoxID = m_id;
    if (m_id != kDefaultBox) {
        ReadFormText(r, "Name", row.m_Name, sizeof row.m_Name);
        ReadFormText(r, "Description", row.m_Description, sizeof row.m_Description);
    }
    ReadFormSwitch(r, "AgeAlertingEnabled", row.m_AgeAlertingEnabled);
    r.GetXMLFormInt("AgeAlertingThresholdMins", row.m_AgeAlertingThresholdMins, true);
    ReadFormSwitch(r, "RequireGetOldest", row.m_RequireGetOldest);
    ReadFormInt(r, "LowWaterMark", row.m_LowWaterMark);
    ReadFormInt(r, "HighWaterMark", row.m_HighWaterMark);
    ReadFormSwitch(r, "AutoReplyEnable", row.m_AutoReplyEnable);
    r.GetXMLFormInt("AutoReplyWithStdResponse", row.m_AutoReplyWithStdResponse, true);
    r.GetXMLFormInt("AutoReplyThreshHoldMins", row.m_AutoReplyThreshHoldMins, true);
    ReadFormSwitch(r, "AutoReplyQuoteMsg", row.m_AutoReplyQuoteMsg);
    ReadFormSwitch(r, "AutoReplyCloseTicket", row.m_AutoReplyCloseTicket);
    ReadFormSwitch(r, "AutoReplyInTicket", row.m_AutoReplyInTicket);
    ReadFormInt(r, "HeaderID", row.m_HeaderID);
    ReadFormInt(r, "FooterID", row.m_FooterID);
    ReadFormSwitch(r, "FooterLocation", row.m_FooterLocation);
    ReadFormInt(r, "OwnerID", row.m_OwnerID);
    ReadFormText(r, "DefaultEmailAddress", row.m_DefaultEmailAddress,
                 sizeof row.m_DefaultEmailAddress);
    ReadFormText(r, "DefaultEmailAddressName", row.m_DefaultEmailAddressName,
                 sizeof row.m_DefaultEmailAddressName);
    ReadFormInt(r, "MessageDestinationID", row.m_MessageDestinationID);
    ReadFormInt(r, "UnreadMode", row.m_UnreadMode);
    ReadFormInt(r, "FromFormat", row.m_FromFormat);
    row.m_MaxRecordsSize = 0;

    int assign = 0;
    if (r.GetXMLFormInt("AssignDefaultValues", assign, true) && assign == 1)
        m_assignDefaultValues = true;

    if (row.m_DefaultEmailAddress[0] != '\0' &&
        !CORVString(row.m_DefaultEmailAddress).IsValidEmailAddress()) {
        CORVString text;
        text.Format("The email address specified [%s] is invalid", row.m_DefaultEmailAddress);
        throw CORVException("TicketBox", __LINE__, kBadAddress, text, 0, "DefaultEmailAddress");
    }

    for (int id : ReadIdList(r, "TFCollection", true))
        m_fields.push_back({id, ReadSwitch(r, Numbered("IsRequired", id)),
                            ReadSwitch(r, Numbered("IsViewed", id)),
                            ReadSwitch(r, Numbered("SetDefault", id)),
                            ReadText255(r, Numbered("DefaultValue", id))});

    m_nextAutoActionId = ReadInt(r, "AutoActionMaxID");
    for (int id : ReadIdList(r, "AACollection", true))
        m_actions.push_back({id, ReadInt(r, Numbered("AutoActionVal", id)),
                             ReadInt(r, Numbered("AutoActionFreq", id)),
                             ReadInt(r, Numbered("AutoActionEvent", id)),
                             ReadInt(r, Numbered("AutoActionType", id)),
                             ReadInt(r, Numbered("AutoActionTarget", id))});

    m_nextPersonalDataId = ReadInt(r, "PersonalDataMaxID");
    for (int id : ReadIdList(r, "PersonalDataIDCollection", false))
        m_personalData.push_back({id, ReadInt(r, Numbered("PersonalDataType", id)),
                                  ReadText255(r, Numbered("PersonalData", id)), ""});

    m_agentIds = ReadIdList(r, "AgentIDCollection", false);
}

bool CTicketBox::IsNameTaken() {
    CODBCQuery& q = *m_request->m_statement;
    int32_t box = m_id, found = 0;
    SQLLEN len = 0;
    q.Initialize(1, 0);
    q.BindParam(m_row.m_Name);
    if (m_id != 0) q.BindParam(box);
    q.BindCol(found, &len);
    q.Execute(m_id == 0 ? "SELECT TicketBoxID FROM TicketBoxes WHERE Name=?"
                        : "SELECT TicketBoxID FROM TicketBoxes WHERE Name=? AND TicketBoxID <> ?");
    return q.Fetch() == 0;
}

void CTicketBox::Insert() {
    m_id = 0;
    ReadForm();
    if (IsNameTaken()) Fail(__LINE__, kNotUnique, "Name must be unique");
    CODBCQuery& q = *m_request->m_statement;
    const int32_t objectType = kObjectTypeTicketBox;
    q.Initialize(1, 0);
    q.BindParam(objectType);
    q.Execute("INSERT INTO Objects (ObjectTypeID) VALUES (?)");
    m_row.m_ObjectID = q.GetLastInsertID();
    m_row.m_WaterMarkStatus = 0;
    m_row.m_MaxRecordsSize = 0;
    m_id = m_row.Insert(q);

    TIMESTAMP_STRUCT now{};
    GetTimeStamp(&now);
    SQLLEN nowLen = sizeof now;
    q.Initialize(1, 0);
    q.BindParam(m_row.m_TicketBoxID);
    q.BindParam(now, &nowLen);
    q.BindParam(m_row.m_ObjectID);
    q.Execute("UPDATE Objects SET ActualID = ?, DateCreated = ? WHERE ObjectID = ?");

    SaveFieldSettings();
    SaveAutoActions();
    if (m_assignDefaultValues) ApplyDefaultValues();
    for (PersonalData_t& p : m_personalData) {
        TPersonalData data;
        data.m_AgentID = -m_id;
        data.m_PersonalDataTypeID = p.typeId;
        std::strncpy(data.m_DataValue, p.value.c_str(), sizeof data.m_DataValue - 1);
        p.id = data.Insert(q);
    }
    SaveAgentViews();
    InvalidateTicketBoxes(false);
}

void CTicketBox::Update() {
    ReadForm();
    if (m_id != kDefaultBox && IsNameTaken()) Fail(__LINE__, kNotUnique, "Name must be unique");
    CODBCQuery& q = *m_request->m_statement;
    TTicketBoxes stored;
    stored.m_TicketBoxID = m_id;
    if (stored.Query(q) != 0) Fail(__LINE__);
    if (m_id == kDefaultBox) {
        std::memcpy(m_row.m_Name, stored.m_Name, sizeof m_row.m_Name);
        std::memcpy(m_row.m_Description, stored.m_Description, sizeof m_row.m_Description);
    }
    if (!m_row.m_AgeAlertingEnabled)
        m_row.m_AgeAlertingThresholdMins = stored.m_AgeAlertingThresholdMins;
    if (!m_row.m_AutoReplyEnable) {
        m_row.m_AutoReplyWithStdResponse = stored.m_AutoReplyWithStdResponse;
        m_row.m_AutoReplyThreshHoldMins = stored.m_AutoReplyThreshHoldMins;
        m_row.m_AutoReplyQuoteMsg = stored.m_AutoReplyQuoteMsg;
        m_row.m_AutoReplyCloseTicket = stored.m_AutoReplyCloseTicket;
        m_row.m_AutoReplyInTicket = stored.m_AutoReplyInTicket;
    }
    m_row.m_WaterMarkStatus = stored.m_WaterMarkStatus;
    m_row.m_ObjectID = stored.m_ObjectID;
    int replyToExisting = 1;
    if (!stored.m_AutoReplyEnable && m_row.m_AutoReplyEnable &&
        m_request->GetXMLFormInt("ReplyToExistingTickets", replyToExisting, true) &&
        replyToExisting == 0) {
        int32_t box = m_id;
        q.Initialize(1, 0);
        q.BindParam(box);
        q.Execute("UPDATE Tickets SET AutoReplied=1 WHERE TicketBoxID=?");
    }
    if (m_row.Update(q) == 0) Fail(__LINE__);

    SaveFieldSettings();
    SaveAutoActions();
    if (m_assignDefaultValues) ApplyDefaultValues();

    const std::vector<int> storedIds =
        CollectIds("SELECT PersonalDataID FROM PersonalData WHERE AgentID=?", -m_id);
    std::set<int> kept;
    for (PersonalData_t& p : m_personalData) {
        TPersonalData data;
        data.m_PersonalDataID = p.id;
        data.m_AgentID = -m_id;
        data.m_PersonalDataTypeID = p.typeId;
        std::strncpy(data.m_DataValue, p.value.c_str(), sizeof data.m_DataValue - 1);
        if (std::find(storedIds.begin(), storedIds.end(), p.id) != storedIds.end()) {
            data.Update(q);
            kept.insert(p.id);
        } else {
            p.id = data.Insert(q);
            m_nextPersonalDataId = std::max(m_nextPersonalDataId, p.id + 1);
        }
    }
    for (int id : storedIds) {
        if (kept.count(id)) continue;
        int32_t gone = id;
        q.Initialize(1, 0);
        q.BindParam(gone);
        q.Execute("DELETE FROM PersonalData WHERE PersonalDataID=?");
    }
    SaveAgentViews();
    InvalidateTicketBoxes(false);
}

void CTicketBox::SaveFieldSettings() {
    CODBCQuery& q = *m_request->m_statement;
    int32_t box = m_id;
    q.Initialize(1, 0);
    q.BindParam(box);
    q.Execute("DELETE FROM TicketFieldsTicketBox WHERE TicketBoxID = ?");
    for (const FieldSetting_t& f : m_fields) {
        int32_t field = f.fieldId;
        q.Initialize(1, 0);
        q.BindParam(box);
        q.BindParam(field);
        q.BindParamBit(f.isRequired);
        q.BindParamBit(f.isViewed);
        q.BindParamBit(f.setDefault);
        q.BindParam(f.defaultValue.c_str());
        q.Execute(
            "INSERT INTO TicketFieldsTicketBox (TicketBoxID,TicketFieldID,IsRequired,IsViewed,"
            "SetDefault,DefaultValue) VALUES(?,?,?,?,?,?)");
    }
}

void CTicketBox::SaveAutoActions() {
    CODBCQuery& q = *m_request->m_statement;
    int32_t box = m_id;
    q.Initialize(1, 0);
    q.BindParam(box);
    q.Execute("DELETE FROM AutoActions WHERE TicketBoxID = ?");
    for (const AutoAction_t& a : m_actions) {
        int32_t v[5] = {a.val, a.freq, a.eventId, a.typeId, a.targetId};
        q.Initialize(1, 0);
        q.BindParam(box);
        for (const int32_t& value : v) q.BindParam(value);
        q.Execute(
            "INSERT INTO AutoActions (TicketBoxID,AutoActionVal,AutoActionFreq,AutoActionEventID,"
            "AutoActionTypeID,AutoActionTargetID) VALUES(?,?,?,?,?,?)");
    }
}

void CTicketBox::SaveAgentViews() {
    CODBCQuery& q = *m_request->m_statement;
    const std::vector<int> existing = CollectIds(
        "SELECT DISTINCT Agents.AgentID FROM Agents INNER JOIN TicketBoxViews ON "
        "Agents.AgentID = TicketBoxViews.AgentID WHERE TicketBoxViews.TicketBoxID=?");
    std::set<int> present(existing.begin(), existing.end());
    int32_t box = m_id;
    for (int agentId : m_agentIds) {
        // A list naming an agent twice must not give the agent two views of the box.
        if (!present.insert(agentId).second) continue;
        int32_t agent = agentId, type = kViewTypeTicketBox, sort = kViewSortField;
        q.Initialize(1, 0);
        q.BindParam(agent);
        q.BindParam(box);
        q.BindParam(type);
        q.BindParam(sort);
        q.Execute(
            "INSERT INTO TicketBoxViews (AgentID,TicketBoxID,TicketBoxViewTypeID,SortField,"
            "SortAscending) VALUES (?,?,?,?,1)");
    }
    for (int agentId : existing) {
        if (std::find(m_agentIds.begin(), m_agentIds.end(), agentId) != m_agentIds.end()) continue;
        int32_t agent = agentId;
        q.Initialize(1, 0);
        q.BindParam(agent);
        q.BindParam(box);
        q.Execute("DELETE FROM TicketBoxViews WHERE AgentID=? AND TicketBoxID=?");
    }
}

void CTicketBox::ApplyDefaultValues() {
    CODBCQuery& q = *m_request->m_statement;
    std::vector<std::pair<int, std::string>> defaults;
    {
        int32_t box = m_id, field = 0;
        char value[256] = {};
        SQLLEN fieldLen = 0, valueLen = 0;
        q.Initialize(1, 0);
        q.BindParam(box);
        q.BindCol(field, &fieldLen);
        q.BindCol(value, sizeof value, &valueLen);
        q.Execute(
            "SELECT TicketFieldID,DefaultValue FROM TicketFieldsTicketBox WHERE TicketBoxID=? AND "
            "SetDefault=1");
        while (q.Fetch() == 0)
            defaults.emplace_back(IntOrZero(field, fieldLen), TextOrEmpty(value, valueLen));
    }
    if (defaults.empty()) return;
    for (int ticket :
         CollectIds("SELECT TicketID FROM Tickets WHERE TicketBoxID=? AND IsDeleted=0"))
        for (const auto& [field, value] : defaults)
            SetCustomFieldValue(ticket, field, value.c_str());
}

void CTicketBox::SetCustomFieldValue(int ticketId, int fieldId, const char* text) {
    ::SetCustomFieldValue(*m_request->m_statement, ticketId, fieldId, text);
}

void CTicketBox::Delete() {
    if (m_id < 2) Fail(__LINE__);
    CODBCQuery& q = *m_request->m_statement;
    const std::vector<int> object =
        CollectIds("SELECT ObjectID FROM TicketBoxes WHERE TicketBoxID=?");
    if (object.empty()) Fail(__LINE__);
    std::string opt;
    m_request->GetXMLFormString("opt", opt, false);
    if (!CollectIds("SELECT RoutingRuleID FROM RoutingRules WHERE AssignToTicketBox=?").empty())
        Fail(__LINE__, kPageFailure, "TicketBox is in use by a Routing Rule");

    int32_t box = m_id;
    auto run = [&](const char* sql, int32_t value) {
        q.Initialize(1, 0);
        q.BindParam(value);
        return q.Execute(sql) == 100 ? 0 : static_cast<int>(q.GetRowCount());
    };
    run(opt == "delete" ? "UPDATE Tickets SET IsDeleted=1, TicketBoxID=1 WHERE TicketBoxID=?"
                        : "UPDATE Tickets SET TicketBoxID=1 WHERE TicketBoxID=?",
        box);
    if (run("DELETE FROM TicketBoxes WHERE TicketBoxID=?", box) <= 0) Fail(__LINE__);
    {
        int32_t agent = SessionAgentID(), id = 0;
        SQLLEN len = 0;
        q.Initialize(1, 0);
        q.BindParam(agent);
        q.BindParam(box);
        q.BindCol(id, &len);
        q.Execute("SELECT TicketBoxViewID FROM TicketBoxViews WHERE AgentID=? AND TicketBoxID=?");
        if (q.Fetch() == 0) m_refreshLeftPane = true;
    }
    for (const char* sql : {"DELETE FROM TicketBoxTicketBoxOwners WHERE TicketBoxID=?",
                            "DELETE FROM TicketFieldsTicketBox WHERE TicketBoxID=?",
                            "DELETE FROM AutoActions WHERE TicketBoxID=?",
                            "DELETE FROM TicketBoxViews WHERE TicketBoxID=?",
                            "DELETE FROM Alerts WHERE TicketBoxID=?"})
        run(sql, box);
    run("DELETE FROM AccessControl WHERE ObjectID=?", object.front());
    run("DELETE FROM Objects WHERE ObjectID=?", object.front());
    run("DELETE FROM PersonalData WHERE AgentID=?", -box);
    InvalidateTicketBoxes(true);
}

void CTicketBox::MoveAllTickets() {
    int newBox = 0;
    m_request->GetXMLFormInt("NewBox", newBox, false);
    for (int ticket : CollectIds("SELECT TicketID FROM Tickets WHERE TicketBoxID=?")) {
        m_ticket.m_TicketID = ticket;
        m_ticket.SetTicketBox(newBox);
    }
}

void CTicketBox::DeleteAllTickets() {
    for (int ticket :
         CollectIds("SELECT TicketID FROM Tickets WHERE TicketBoxID=? AND IsDeleted=0")) {
        m_ticket.m_TicketID = ticket;
        m_ticket.Delete(false);
    }
}

void CTicketBox::ChangeStateOfAllTickets() {
    int oldState = 0, newState = 0;
    m_request->GetXMLFormInt("oldStateID", oldState, false);
    m_request->GetXMLFormInt("newStateID", newState, false);
    std::vector<int> tickets;
    {
        CODBCQuery& q = *m_request->m_statement;
        int32_t box = m_id, state = oldState, id = 0;
        SQLLEN len = 0;
        q.Initialize(1, 0);
        q.BindParam(box);
        if (oldState != 0) q.BindParam(state);
        q.BindCol(id, &len);
        q.Execute(oldState != 0
                      ? "SELECT TicketID FROM Tickets WHERE TicketBoxID=? AND "
                        "IsDeleted=0 AND TicketStateID=?"
                      : "SELECT TicketID FROM Tickets WHERE TicketBoxID=? AND IsDeleted=0");
        while (q.Fetch() == 0) tickets.push_back(id);
    }
    for (int ticket : tickets) {
        m_ticket.m_TicketID = ticket;
        switch (newState) {
            case kTicketClosed:
                m_ticket.Close();
                break;
            case kTicketOpen:
                m_ticket.Open(true);
                break;
            case kTicketOnHold:
                m_ticket.OnHold();
                break;
            case kTicketEscalated:
                m_ticket.Escalate();
                break;
            default:
                break;
        }
    }
}
