// Ticket-box administration: list, show, insert, update and delete boxes with their hanging
// rows, and the bulk operations over all tickets of a box. Nothing here runs in a transaction:
// a failure leaves the steps already done in place.
#include "pages/tickets/TicketBox.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "foundation/DateFns.h"
#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/AdminRequest.h"
#include "pages/framework/FormReader.h"
#include "pages/tickets/TicketBox.sql.h"
#include "pages/tickets/TicketFieldValue.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

constexpr int kDefaultBox = 1;
constexpr int32_t kObjectTypeTicketBox = 2;
constexpr int32_t kViewTypeTicketBox = 6;
constexpr int32_t kViewSortField = 2;

using Box = CTicketBox::Box_t;
using FieldSetting = CTicketBox::FieldSetting_t;
using AutoAction = CTicketBox::AutoAction_t;
using PersonalData = CTicketBox::PersonalData_t;

[[noreturn]] void Fail(int line) {
    throw CORVException("TicketBox", line, kErrInvalid, CORVString(5u), 1, "");
}
[[noreturn]] void Fail(int line, int code, const char* text) {
    throw CORVException("TicketBox", line, code, CORVString(text), 1, "");
}

// The statement that writes the columns of a row type, in the row's order, followed by more.
template <class Tuple, class... More>
struct WriteOf;
template <class... Fields, class... More>
struct WriteOf<std::tuple<Fields&...>, More...> {
    using type = void(std::remove_cv_t<Fields>..., More...);
};
using BoxTuple = decltype(std::declval<Box&>().Columns());

struct ListRow {
    int32_t id = 0;
    std::string name, description;
    std::optional<int32_t> assigned;
    auto Columns() { return std::tie(id, name, description, assigned); }
};
struct BoxCount {
    int32_t box = 0, count = 0;
    auto Columns() { return std::tie(box, count); }
};
const CStatement<BoxCount()> kLiveCounts{
    "TicketBox.LiveCounts",
    "SELECT TicketBoxID,COUNT(*) FROM Tickets WHERE IsDeleted=0 GROUP BY TicketBoxID"};
const CStatement<ListRow()> kList{
    "TicketBox.List",
    "SELECT DISTINCT TicketBoxID,Name,Description,AssignToTicketBox FROM TicketBoxes LEFT "
    "OUTER JOIN RoutingRules ON TicketBoxes.TicketBoxID = RoutingRules.AssignToTicketBox "
    "ORDER BY Name "};

const CStatement<Box(int32_t)> kBox{
    "TicketBox.Box",
    "SELECT Name,Description,AgeAlertingEnabled,AgeAlertingThresholdMins,ObjectID,MaxRecordsSize,"
    "RequireGetOldest,LowWaterMark,HighWaterMark,AutoReplyEnable,AutoReplyWithStdResponse,"
    "AutoReplyThreshHoldMins,AutoReplyQuoteMsg,AutoReplyCloseTicket,HeaderID,FooterID,OwnerID,"
    "DefaultEmailAddress,WaterMarkStatus,DefaultEmailAddressName,FooterLocation,"
    "AutoReplyInTicket,MessageDestinationID,UnreadMode,FromFormat FROM TicketBoxes WHERE "
    "TicketBoxID=?"};
const CStatement<WriteOf<BoxTuple>::type> kInsertBox{
    "TicketBox.Insert",
    "INSERT INTO TicketBoxes (Name,Description,AgeAlertingEnabled,AgeAlertingThresholdMins,"
    "ObjectID,MaxRecordsSize,RequireGetOldest,LowWaterMark,HighWaterMark,AutoReplyEnable,"
    "AutoReplyWithStdResponse,AutoReplyThreshHoldMins,AutoReplyQuoteMsg,AutoReplyCloseTicket,"
    "HeaderID,FooterID,OwnerID,DefaultEmailAddress,WaterMarkStatus,DefaultEmailAddressName,"
    "FooterLocation,AutoReplyInTicket,MessageDestinationID,UnreadMode,FromFormat) VALUES "
    "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"};
const CStatement<WriteOf<decltype(std::declval<Box&>().Settings()), int32_t>::type> kUpdateBox{
    "TicketBox.Update",
    "UPDATE TicketBoxes SET Name=?,Description=?,AgeAlertingEnabled=?,AgeAlertingThresholdMins=?,"
    "MaxRecordsSize=?,RequireGetOldest=?,LowWaterMark=?,HighWaterMark=?,AutoReplyEnable=?,"
    "AutoReplyWithStdResponse=?,AutoReplyThreshHoldMins=?,AutoReplyQuoteMsg=?,"
    "AutoReplyCloseTicket=?,HeaderID=?,FooterID=?,OwnerID=?,DefaultEmailAddress=?,"
    "WaterMarkStatus=?,DefaultEmailAddressName=?,FooterLocation=?,AutoReplyInTicket=?,"
    "MessageDestinationID=?,UnreadMode=?,FromFormat=? WHERE TicketBoxID=?"};

const CStatement<FieldSetting(int32_t)> kFieldSettings{
    "TicketBox.FieldSettings",
    "SELECT TicketFieldID,IsRequired,IsViewed,SetDefault,DefaultValue FROM "
    "TicketFieldsTicketBox WHERE TicketBoxID=? ORDER BY TicketFieldsTicketBoxID"};
const CStatement<AutoAction(int32_t)> kAutoActions{
    "TicketBox.AutoActions",
    "SELECT AutoActionID,AutoActionVal,AutoActionFreq,AutoActionEventID,AutoActionTypeID,"
    "AutoActionTargetID FROM AutoActions WHERE TicketBoxID=? ORDER BY AutoActionID"};
// A box's personal data is stored under the negative box id as its agent.
const CStatement<PersonalData(int32_t)> kPersonalData{
    "TicketBox.PersonalData",
    "SELECT PersonalDataID,PersonalDataTypeID,DataValue,Note FROM PersonalData WHERE "
    "AgentID = ? ORDER BY PersonalDataID"};

// The form. The default box keeps its name and description, so those have a table of their own.
const CFormFields<Box> kNameForm{
    {"Name", FormSource::Xml, &Box::name, kRequired, CutTo(50)},
    {"Description", FormSource::Xml, &Box::description, kRequired, CutTo(255)},
};
struct BoxExtra {
    int assignDefaultValues = 0;
};
const CFormFields<Box> kBoxForm{
    {"AgeAlertingEnabled", FormSource::Xml, &Box::ageAlertingEnabled, kRequired},
    {"AgeAlertingThresholdMins", FormSource::Xml, &Box::ageAlertingThresholdMins, kOptional},
    {"RequireGetOldest", FormSource::Xml, &Box::requireGetOldest, kRequired},
    {"LowWaterMark", FormSource::Xml, &Box::lowWaterMark, kRequired},
    {"HighWaterMark", FormSource::Xml, &Box::highWaterMark, kRequired},
    {"AutoReplyEnable", FormSource::Xml, &Box::autoReplyEnable, kRequired},
    {"AutoReplyWithStdResponse", FormSource::Xml, &Box::autoReplyWithStdResponse, kOptional},
    {"AutoReplyThreshHoldMins", FormSource::Xml, &Box::autoReplyThreshHoldMins, kOptional},
    {"AutoReplyQuoteMsg", FormSource::Xml, &Box::autoReplyQuoteMsg, kRequired},
    {"AutoReplyCloseTicket", FormSource::Xml, &Box::autoReplyCloseTicket, kRequired},
    {"AutoReplyInTicket", FormSource::Xml, &Box::autoReplyInTicket, kRequired},
    {"HeaderID", FormSource::Xml, &Box::headerId, kRequired},
    {"FooterID", FormSource::Xml, &Box::footerId, kRequired},
    {"FooterLocation", FormSource::Xml, &Box::footerLocation, kRequired},
    {"OwnerID", FormSource::Xml, &Box::ownerId, kRequired},
    {"DefaultEmailAddress", FormSource::Xml, &Box::defaultEmailAddress, kRequired, CutTo(255)},
    {"DefaultEmailAddressName", FormSource::Xml, &Box::defaultEmailAddressName, kRequired,
     CutTo(50)},
    {"MessageDestinationID", FormSource::Xml, &Box::messageDestinationId, kRequired},
    {"UnreadMode", FormSource::Xml, &Box::unreadMode, kRequired},
    {"FromFormat", FormSource::Xml, &Box::fromFormat, kRequired},
};
const CFormFields<BoxExtra> kExtraForm{
    {"AssignDefaultValues", FormSource::Xml, &BoxExtra::assignDefaultValues, kOptional},
};

struct IdListForm {
    std::vector<int> ids;
    int maxId = 0;
};
const CFormFields<IdListForm> kFieldListForm{
    {"TFCollection", FormSource::Xml, &IdListForm::ids, kOptional},
};
const CFormFields<IdListForm> kActionListForm{
    {"AutoActionMaxID", FormSource::Xml, &IdListForm::maxId, kRequired},
    {"AACollection", FormSource::Xml, &IdListForm::ids, kOptional},
};
const CFormFields<IdListForm> kPersonalDataListForm{
    {"PersonalDataMaxID", FormSource::Xml, &IdListForm::maxId, kRequired},
    {"PersonalDataIDCollection", FormSource::Xml, &IdListForm::ids, kRequired},
};
const CFormFields<IdListForm> kAgentListForm{
    {"AgentIDCollection", FormSource::Xml, &IdListForm::ids, kRequired},
};
// One row of each numbered group: "IsRequired12" belongs to field 12.
const CFormFields<FieldSetting> kFieldSettingForm{
    {"IsRequired", FormSource::Xml, &FieldSetting::isRequired, kRequired},
    {"IsViewed", FormSource::Xml, &FieldSetting::isViewed, kRequired},
    {"SetDefault", FormSource::Xml, &FieldSetting::setDefault, kRequired},
    {"DefaultValue", FormSource::Xml, &FieldSetting::defaultValue, kRequired, CutTo(255)},
};
const CFormFields<AutoAction> kAutoActionForm{
    {"AutoActionVal", FormSource::Xml, &AutoAction::val, kRequired},
    {"AutoActionFreq", FormSource::Xml, &AutoAction::freq, kRequired},
    {"AutoActionEvent", FormSource::Xml, &AutoAction::eventId, kRequired},
    {"AutoActionType", FormSource::Xml, &AutoAction::typeId, kRequired},
    {"AutoActionTarget", FormSource::Xml, &AutoAction::targetId, kRequired},
};
const CFormFields<PersonalData> kPersonalDataForm{
    {"PersonalDataType", FormSource::Xml, &PersonalData::typeId, kRequired},
    {"PersonalData", FormSource::Xml, &PersonalData::value, kRequired, CutTo(255)},
};

struct StateForm {
    int oldState = 0, newState = 0;
};
const CFormFields<StateForm> kStateForm{
    {"oldStateID", FormSource::Xml, &StateForm::oldState, kRequired},
    {"newStateID", FormSource::Xml, &StateForm::newState, kRequired},
};
struct BulkForm {
    int newBox = 0;
    std::string opt;
    int replyToExisting = 1;
};
const CFormFields<BulkForm> kBulkForm{
    {"NewBox", FormSource::Xml, &BulkForm::newBox, kRequired},
};
const CFormFields<BulkForm> kDeleteForm{
    {"opt", FormSource::Xml, &BulkForm::opt, kRequired},
};
const CFormFields<BulkForm> kReplyForm{
    {"ReplyToExistingTickets", FormSource::Xml, &BulkForm::replyToExisting, kOptional},
};

const CActionMap<CTicketBox> kListActions{
    {"delete", &CTicketBox::Delete},
};
const CActionMap<CTicketBox> kEditActions{
    {"update", &CTicketBox::Update},
    {"insert", &CTicketBox::Insert},
    {"move", &CTicketBox::MoveAllTickets},
    {"deleteAll", &CTicketBox::DeleteAllTickets},
    {"modify", &CTicketBox::ChangeStateOfAllTickets},
};

}  // namespace

CTicketBox::CTicketBox(CISAPIData* request) : CXMLDataClass(request), m_ticket(request, 0) {}

int CTicketBox::Run(PageEntry_t& entry) {
    RequireAdmin();
    const AdminTarget_t target = ReadAdminTarget(*m_request);
    m_id = target.id;
    if (m_request->PageName() != "editticketbox") {
        kListActions.Run(*this, target.action);
        List();
        return 0;
    }
    if (kEditActions.Run(*this, target.action)) return 0;
    if (m_id != 0) {
        Query();
    } else {
        GenerateXML();
        entry.title = "New Ticket Box";
    }
    return 0;
}

void CTicketBox::List() {
    std::map<int, int> counts;
    for (const BoxCount& c : kLiveCounts.All(Db())) counts[c.box] = c.count;
    CXMLDocument& doc = PageDoc();
    for (const ListRow& row : kList.All(Db())) {
        const auto count = counts.find(row.id);
        CXMLChild(doc, "TicketBox")
            .Attr("ID", row.id)
            .Attr("Name", row.name)
            .Attr("Description", row.description)
            .Attr("InUse", row.assigned ? 1 : 0)
            .Attr("Count", count == counts.end() ? 0 : count->second);
    }
    CXMLChild(doc, "RefreshLeftPane").Attr("Value", m_refreshLeftPane ? 1 : 0);
}

void CTicketBox::Query() {
    const std::optional<Box> stored = kBox.One(Db(), m_id);
    if (!stored) Fail(__LINE__);
    m_row = *stored;
    if (m_row.autoReplyWithStdResponse != 0)
        m_stdResponseSubject =
            kResponseSubject.One(Db(), m_row.autoReplyWithStdResponse).value_or("");
    m_fields = kFieldSettings.All(Db(), m_id);
    m_actions = kAutoActions.All(Db(), m_id);
    for (const AutoAction_t& a : m_actions)
        m_nextAutoActionId = std::max(m_nextAutoActionId, a.id + 1);
    m_personalData = kPersonalData.All(Db(), -m_id);
    for (const PersonalData_t& p : m_personalData)
        m_nextPersonalDataId = std::max(m_nextPersonalDataId, p.id + 1);
    GenerateXML();
}

void CTicketBox::GenerateXML() {
    CXMLDocument& doc = PageDoc();
    {
        const Box& r = m_row;
        CORVString subject(m_stdResponseSubject.c_str());
        subject.EscapeJavaScript(true);
        CXMLScope box(doc, "TicketBox");
        box.Attr("ID", m_id)
            .Attr("Name", r.name)
            .Attr("Description", r.description)
            .Attr("AgeAlertingEnabled", r.ageAlertingEnabled)
            .Attr("AgeAlertingThresholdMins", r.ageAlertingThresholdMins)
            .Attr("RequireGetOldest", r.requireGetOldest)
            .Attr("UnreadMode", r.unreadMode)
            .Attr("FromFormat", r.fromFormat)
            .Attr("LowWaterMark", r.lowWaterMark)
            .Attr("HighWaterMark", r.highWaterMark)
            .Attr("AutoReplyEnable", r.autoReplyEnable)
            .Attr("AutoReplyWithStdResponse", r.autoReplyWithStdResponse)
            .Attr("AutoReplyThreshHoldMins", r.autoReplyThreshHoldMins)
            .Attr("AutoReplyQuoteMsg", r.autoReplyQuoteMsg)
            .Attr("AutoReplyCloseTicket", r.autoReplyCloseTicket)
            .Attr("AutoReplyInTicket", r.autoReplyInTicket)
            .Attr("HeaderID", r.headerId)
            .Attr("FooterID", r.footerId)
            .Attr("FooterLocation", r.footerLocation)
            .Attr("OwnerID", r.ownerId)
            .Attr("DefaultEmailAddress", r.defaultEmailAddress)
            .Attr("DefaultEmailAddressName", r.defaultEmailAddressName)
            .Attr("MaxPersonalDataID", m_nextPersonalDataId)
            .Attr("MaxAutoActionID", m_nextAutoActionId)
            .Attr("MessageDestinationID", r.messageDestinationId)
            .Attr("AutoReplyStdResponseName", subject.c_str());
        for (const PersonalData_t& p : m_personalData)
            CXMLChild(doc, "PersonalData")
                .Attr("ID", p.id)
                .Attr("TypeID", p.typeId)
                .Attr("Value", p.value)
                .Attr("Note", p.note);
        for (const FieldSetting_t& f : m_fields)
            AddFieldSettingAttrs(CXMLChild(doc, "TicketFields").Attr("TFID", f.fieldId), f);
        for (const AutoAction_t& a : m_actions)
            CXMLChild(doc, "AutoActions")
                .Attr("ID", a.id)
                .Attr("Val", a.val)
                .Attr("Freq", a.freq)
                .Attr("EventID", a.eventId)
                .Attr("TypeID", a.typeId)
                .Attr("TargetID", a.targetId);
    }

    ListTicketBoxHeaders();
    ListTicketBoxFooters();
    ListTicketBoxOwners();
    ListTicketBoxNames(doc);
    ListPersonalDataTypes();
    ListAutoActionTypes();
    ListAutoActionEvents();
    ListTicketStates();

    {
        CXMLScope fields(doc, "TicketFields");
        for (const IdName& f : kTicketFields.All(Db()))
            CXMLChild(doc, "TicketField").Attr("ID", f.id).Attr("Description", f.name);
    }

    // The cached list may have left no element when there are no destinations; the choice
    // "none" goes first in it either way.
    ListMessageDestinations();
    if (doc.GetTagName(doc.GetChild()) != "MessageDestinations")
        doc.AddElement("MessageDestinations", nullptr, false, true);
    doc.EnterElement();
    doc.FindChildElement("MessageDestination");
    doc.AddElement("MessageDestination", nullptr, true, true);
    doc.SetAttribute(doc.GetChild(), "ID", 0);
    doc.SetAttribute(doc.GetChild(), "Address", "Select Message Destination");
    doc.LeaveElement();

    if (m_id == 0) {
        ListAllAgentNames();
        return;
    }
    ShowAgents();
}

void CTicketBox::ShowAgents() {
    CXMLDocument& doc = PageDoc();
    const struct {
        const char* element;
        const CStatement<IdName(int32_t)>& agents;
    } groups[] = {{"Group", kViewers}, {"AgentNames", kOthers}};
    for (const auto& g : groups) {
        CXMLScope group(doc, g.element);
        for (const IdName& a : g.agents.All(Db(), m_id))
            CXMLChild(doc, "Agent").Attr("ID", a.id).Attr("Name", a.name);
    }
}

void CTicketBox::ReadForm() {
    const CISAPIData& r = *m_request;
    if (m_id != kDefaultBox) kNameForm.ReadInto(r, m_row);
    kBoxForm.ReadInto(r, m_row);
    m_row.maxRecordsSize = 0;
    m_assignDefaultValues = kExtraForm.Read(r).assignDefaultValues == 1;

    if (!m_row.defaultEmailAddress.empty() &&
        !CORVString(m_row.defaultEmailAddress.c_str()).IsValidEmailAddress()) {
        CORVString text;
        text.Format("The email address specified [%s] is invalid",
                    m_row.defaultEmailAddress.c_str());
        throw CORVException("TicketBox", __LINE__, kErrRequiredValue, text, 0,
                            "DefaultEmailAddress");
    }

    for (int id : kFieldListForm.Read(r).ids) {
        FieldSetting_t& f = m_fields.emplace_back(kFieldSettingForm.Read(r, id));
        f.fieldId = id;
    }
    const IdListForm actions = kActionListForm.Read(r);
    m_nextAutoActionId = actions.maxId;
    for (int id : actions.ids) {
        AutoAction_t& a = m_actions.emplace_back(kAutoActionForm.Read(r, id));
        a.id = id;
    }
    const IdListForm personal = kPersonalDataListForm.Read(r);
    m_nextPersonalDataId = personal.maxId;
    for (int id : personal.ids) {
        PersonalData_t& p = m_personalData.emplace_back(kPersonalDataForm.Read(r, id));
        p.id = id;
    }
    m_agentIds = kAgentListForm.Read(r).ids;
}

bool CTicketBox::IsNameTaken() {
    return m_id == 0 ? kNamed.One(Db(), m_row.name).has_value()
                     : kOtherNamed.One(Db(), m_row.name, m_id).has_value();
}

void CTicketBox::Insert() {
    m_id = 0;
    ReadForm();
    if (IsNameTaken()) Fail(__LINE__, kErrConflict, "Name must be unique");
    kAddObject.Run(Db(), kObjectTypeTicketBox);
    m_row.objectId = LastInsertId(Db());
    m_row.waterMarkStatus = 0;
    m_row.maxRecordsSize = 0;
    std::apply([this](const auto&... column) { kInsertBox.Run(Db(), column...); }, m_row.Columns());
    m_id = LastInsertId(Db());

    TIMESTAMP_STRUCT now{};
    GetTimeStamp(&now);
    kCompleteObject.Run(Db(), m_id, now, m_row.objectId);

    SaveFieldSettings();
    SaveAutoActions();
    if (m_assignDefaultValues) ApplyDefaultValues();
    for (PersonalData_t& p : m_personalData) {
        kAddPersonalData.Run(Db(), -m_id, p.typeId, p.value);
        p.id = LastInsertId(Db());
    }
    SaveAgentViews();
    InvalidateTicketBoxes(false);
}

void CTicketBox::Update() {
    ReadForm();
    if (m_id != kDefaultBox && IsNameTaken()) Fail(__LINE__, kErrConflict, "Name must be unique");
    const std::optional<Box> found = kBox.One(Db(), m_id);
    if (!found) Fail(__LINE__);
    const Box& stored = *found;
    if (m_id == kDefaultBox) {
        m_row.name = stored.name;
        m_row.description = stored.description;
    }
    if (!m_row.ageAlertingEnabled) m_row.ageAlertingThresholdMins = stored.ageAlertingThresholdMins;
    if (!m_row.autoReplyEnable) {
        m_row.autoReplyWithStdResponse = stored.autoReplyWithStdResponse;
        m_row.autoReplyThreshHoldMins = stored.autoReplyThreshHoldMins;
        m_row.autoReplyQuoteMsg = stored.autoReplyQuoteMsg;
        m_row.autoReplyCloseTicket = stored.autoReplyCloseTicket;
        m_row.autoReplyInTicket = stored.autoReplyInTicket;
    }
    m_row.waterMarkStatus = stored.waterMarkStatus;
    m_row.objectId = stored.objectId;
    // Turning auto-replies on answers only new tickets unless the form asks otherwise.
    if (!stored.autoReplyEnable && m_row.autoReplyEnable &&
        kReplyForm.Read(*m_request).replyToExisting == 0)
        kMarkAutoReplied.Run(Db(), m_id);
    const long changed =
        std::apply([this](const auto&... column) { return kUpdateBox.Run(Db(), column..., m_id); },
                   m_row.Settings());
    if (changed == 0) Fail(__LINE__);

    SaveFieldSettings();
    SaveAutoActions();
    if (m_assignDefaultValues) ApplyDefaultValues();

    const std::vector<int32_t> storedIds = kPersonalDataIds.All(Db(), -m_id);
    std::set<int> kept;
    for (PersonalData_t& p : m_personalData) {
        if (std::find(storedIds.begin(), storedIds.end(), p.id) != storedIds.end()) {
            kChangePersonalData.Run(Db(), -m_id, p.typeId, p.value, p.id);
            kept.insert(p.id);
        } else {
            kAddPersonalData.Run(Db(), -m_id, p.typeId, p.value);
            p.id = LastInsertId(Db());
            m_nextPersonalDataId = std::max(m_nextPersonalDataId, p.id + 1);
        }
    }
    for (int id : storedIds)
        if (!kept.count(id)) kDeletePersonalData.Run(Db(), id);
    SaveAgentViews();
    InvalidateTicketBoxes(false);
}

void CTicketBox::SaveFieldSettings() {
    kClearFieldSettings.Run(Db(), m_id);
    for (const FieldSetting_t& f : m_fields)
        kAddFieldSetting.Run(Db(), m_id, f.fieldId, f.isRequired, f.isViewed, f.setDefault,
                             f.defaultValue);
}

void CTicketBox::SaveAutoActions() {
    kClearAutoActions.Run(Db(), m_id);
    for (const AutoAction_t& a : m_actions)
        kAddAutoAction.Run(Db(), m_id, a.val, a.freq, a.eventId, a.typeId, a.targetId);
}

void CTicketBox::SaveAgentViews() {
    const std::vector<int32_t> existing = kViewerIds.All(Db(), m_id);
    std::set<int> present(existing.begin(), existing.end());
    for (int agentId : m_agentIds) {
        // A list naming an agent twice must not give the agent two views of the box.
        if (!present.insert(agentId).second) continue;
        kAddView.Run(Db(), agentId, m_id, kViewTypeTicketBox, kViewSortField);
    }
    for (int agentId : existing)
        if (std::find(m_agentIds.begin(), m_agentIds.end(), agentId) == m_agentIds.end())
            kDeleteView.Run(Db(), agentId, m_id);
}

void CTicketBox::ApplyDefaultValues() {
    const std::vector<FieldDefault> defaults = kFieldDefaults.All(Db(), m_id);
    if (defaults.empty()) return;
    for (int ticket : kLiveTickets.All(Db(), m_id))
        for (const FieldDefault& d : defaults) SetCustomFieldValue(ticket, d.fieldId, d.value);
}

void CTicketBox::SetCustomFieldValue(int ticketId, int fieldId, const std::string& text) {
    ::SetCustomFieldValue(Db().StatementQuery(), ticketId, fieldId, text.c_str());
}

void CTicketBox::Delete() {
    if (m_id < 2) Fail(__LINE__);
    const std::optional<std::optional<int32_t>> object = kObjectOf.One(Db(), m_id);
    if (!object || !*object) Fail(__LINE__);
    const int32_t objectId = **object;
    const std::string opt = kDeleteForm.Read(*m_request).opt;
    if (kRoutingRules.One(Db(), m_id))
        Fail(__LINE__, kErrInvalid, "TicketBox is in use by a Routing Rule");

    (opt == "delete" ? kDeleteToDefault : kMoveToDefault).Run(Db(), m_id);
    if (kDeleteBox.Run(Db(), m_id) <= 0) Fail(__LINE__);
    if (kOwnView.One(Db(), SessionAgentID(), m_id)) m_refreshLeftPane = true;
    for (const auto& hanging : kDeleteHanging) hanging.Run(Db(), m_id);
    for (const auto& objectRow : kDeleteObjectRows) objectRow.Run(Db(), objectId);
    kDeleteAllPersonalData.Run(Db(), -m_id);
    InvalidateTicketBoxes(true);
}

void CTicketBox::MoveAllTickets() {
    const int newBox = kBulkForm.Read(*m_request).newBox;
    for (int ticket : kTickets.All(Db(), m_id)) {
        m_ticket.m_TicketID = ticket;
        m_ticket.SetTicketBox(newBox);
    }
}

void CTicketBox::DeleteAllTickets() {
    if (m_id == 0) Fail(__LINE__);
    for (int ticket : kLiveTickets.All(Db(), m_id)) {
        m_ticket.m_TicketID = ticket;
        m_ticket.Delete(false);
    }
}

void CTicketBox::ChangeStateOfAllTickets() {
    if (m_id == 0) Fail(__LINE__);
    const StateForm form = kStateForm.Read(*m_request);
    const std::vector<int32_t> tickets = form.oldState != 0
                                             ? kLiveTicketsInState.All(Db(), m_id, form.oldState)
                                             : kLiveTickets.All(Db(), m_id);
    for (int ticket : tickets) {
        m_ticket.m_TicketID = ticket;
        switch (form.newState) {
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
