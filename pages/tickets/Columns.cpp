// Column editor: shows and saves the eleven standard columns, the default-set switch and one
// shown flag per custom ticket field of a view.
#include "pages/tickets/Columns.h"

#include <string>

#include "db/ODBCQuery.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLDocument.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

constexpr int kObjectAgent = 1;

const char* const kColumnLabels[CTBVInfo::kShowCount] = {
    "Ticket State", "Ticket Priority", "Ticket Notes", "Ticket ID",
    "Messages",     "Subject",         "Contact",      "Date",
    "Category",     "Owner",           "TicketBox"};

[[noreturn]] void Fail(int code, const char* text) {
    throw CORVException("Columns", __LINE__, code, text, 0, "");
}

}  // namespace

int CColumns::Run(PageEntry_t&) {
    if (m_request->PageName() != "editcolumns") return 0;
    if (m_request->IsXMLRequest()) {
        ReadForm();
        Save();
    } else {
        Show();
    }
    return 0;
}

void CColumns::CheckViewOwner(int ownerID) {
    if (ownerID != SessionAgentID()) RequireAccess(kObjectAgent, ownerID, 3);
}

void CColumns::Show() {
    int viewID = 0;
    m_request->GetURLInt("TBVIEWID", viewID, false);
    if (viewID <= 0) Fail(771, "Unable to obtain TicketBoxView ID");
    CODBCQuery& query = *m_request->m_statement;
    m_view.m_TicketBoxViewID = viewID;
    m_view.Query(query);
    CheckViewOwner(m_view.m_AgentID);
    if (m_view.m_UseDefault) m_view.ApplyDefaultColumns(query, SessionAgentID());

    CXMLDocument& doc = PageDoc();
    doc.AddElement("TicketBoxView", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "TBVIEWID", viewID);

    doc.AddElement("StandardColumns", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "UseDefault", m_view.m_UseDefault ? 1 : 0);
    doc.EnterElement();
    for (int i = 0; i < CTBVInfo::kShowCount; ++i) {
        doc.AddElement("Column", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "ID", CTBVInfo::kShowNames[i]);
        doc.SetAttribute(doc.GetChild(), "Name", kColumnLabels[i]);
        doc.SetAttribute(doc.GetChild(), "IsEnabled", m_view.m_Show[i] ? 1 : 0);
    }
    doc.LeaveElement();

    int32_t fieldID = 0;
    char description[51] = {};
    const int32_t boxID = m_view.m_TicketBoxID;
    query.Initialize(1, 0);
    if (m_view.m_TicketBoxViewTypeID != kViewMyTickets) query.BindParam(boxID);
    query.BindCol(fieldID);
    query.BindCol(description, sizeof description);
    query.Execute(
        m_view.m_TicketBoxViewTypeID == kViewMyTickets
            ? "SELECT TicketFields.TicketFieldID,TicketFields.Description FROM TicketFields"
            : "SELECT TicketFields.TicketFieldID,TicketFields.Description FROM "
              "TicketFields INNER JOIN TicketFieldsTicketBox ON "
              "TicketFields.TicketFieldID=TicketFieldsTicketBox.TicketFieldID WHERE "
              "TicketFieldsTicketBox.TicketBoxID=? AND TicketFieldsTicketBox.IsViewed=1");
    doc.AddElement("CustomColumns", nullptr, false, true);
    doc.EnterElement();
    while (query.Fetch() == 0) {
        doc.AddElement("Column", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "ID", fieldID);
        doc.SetAttribute(doc.GetChild(), "Name", description);
    }
    doc.LeaveElement();

    int32_t tfvID = 0;
    unsigned char show = 0;
    const int32_t key = viewID;
    query.Initialize(1, 0);
    query.BindParam(key);
    query.BindCol(tfvID);
    query.BindCol(fieldID);
    query.BindColBit(show);
    query.Execute(
        "SELECT TicketFieldViewID,TicketFieldID,ShowField FROM TicketFieldViews WHERE "
        "TicketBoxViewID=?");
    doc.AddElement("TicketFieldViews", nullptr, false, true);
    doc.EnterElement();
    while (query.Fetch() == 0) {
        doc.AddElement("TicketFieldView", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "TFVID", tfvID);
        doc.SetAttribute(doc.GetChild(), "TFID", fieldID);
        doc.SetAttribute(doc.GetChild(), "ShowField", show ? 1 : 0);
    }
    doc.LeaveElement();
}

void CColumns::ReadForm() {
    int viewID = 0;
    m_request->GetURLInt("TBViewID", viewID, false);
    m_view.m_TicketBoxViewID = viewID;
    m_request->GetXMLFormByte("UseDefault", m_view.m_UseDefault, false);
    for (int i = 0; i < CTBVInfo::kShowCount; ++i) {
        m_view.m_Show[i] = 0;
        const bool optional = i >= 9;  // ShowOwner and ShowTicketBox came later
        m_request->GetXMLFormByte(CTBVInfo::kShowNames[i], m_view.m_Show[i], optional);
    }

    CODBCQuery& query = *m_request->m_statement;
    const int32_t key = viewID;
    int32_t type = 0;
    int32_t owner = 0;
    query.Initialize(1, 0);
    query.BindParam(key);
    query.BindCol(type);
    query.BindCol(owner);
    query.Execute("SELECT TicketBoxViewTypeID,AgentID FROM TicketBoxViews WHERE TicketBoxViewID=?");
    if (query.Fetch() != 0) Fail(771, "Invalid TicketBoxView ID");
    m_view.m_TicketBoxViewTypeID = type;
    m_view.m_AgentID = owner;

    int32_t fieldID = 0;
    query.Initialize(1, 0);
    if (type != kViewMyTickets) query.BindParam(key);
    query.BindCol(fieldID);
    query.Execute(type == kViewMyTickets
                      ? "SELECT TicketFieldID FROM TicketFields"
                      : "SELECT TicketFields.TicketFieldID FROM TicketFields INNER JOIN "
                        "TicketFieldsTicketBox ON "
                        "TicketFields.TicketFieldID=TicketFieldsTicketBox.TicketFieldID WHERE "
                        "TicketFieldsTicketBox.TicketBoxID=(SELECT TicketBoxID FROM "
                        "TicketBoxViews WHERE TicketBoxViewID=?) AND "
                        "TicketFieldsTicketBox.IsViewed=1");
    m_fields.clear();
    while (query.Fetch() == 0) m_fields.push_back({key, fieldID, 0});
    // XML names cannot start with a digit, so a field's switch is posted as "TF<field id>".
    for (FieldSetting_t& field : m_fields)
        m_request->GetXMLFormByte(("TF" + std::to_string(field.fieldID)).c_str(), field.show, true);
}

void CColumns::Save() {
    CheckViewOwner(m_view.m_AgentID);
    CODBCQuery& query = *m_request->m_statement;
    CDbTransaction transaction(query);
    query.Initialize(1, 0);
    for (int i = 0; i < CTBVInfo::kShowCount; ++i) query.BindParamBit(m_view.m_Show[i]);
    query.BindParamBit(m_view.m_UseDefault);
    query.BindParam(m_view.m_TicketBoxViewID);
    query.Execute(
        "UPDATE TicketBoxViews SET "
        "ShowState=?,ShowPriority=?,ShowNumNotes=?,ShowTicketID=?,ShowNumMsgs=?,ShowSubject=?,"
        "ShowContact=?,ShowDate=?,ShowCategory=?,ShowOwner=?,ShowTicketBox=?,UseDefault=? WHERE "
        "TicketBoxViewID=?");
    if (query.GetRowCount() < 1) Fail(771, "Invalid TicketBoxView ID");

    for (const FieldSetting_t& field : m_fields) {
        int32_t tfvID = 0;
        query.Initialize(1, 0);
        query.BindParam(field.viewID);
        query.BindParam(field.fieldID);
        query.BindCol(tfvID);
        query.Execute(
            "SELECT TicketFieldViewID FROM TicketFieldViews WHERE TicketBoxViewID=? AND "
            "TicketFieldID=?");
        const bool found = query.Fetch() == 0;
        query.Initialize(1, 0);
        query.BindParamBit(field.show);
        if (found) {
            query.BindParam(tfvID);
            query.Execute("UPDATE TicketFieldViews SET ShowField=? WHERE TicketFieldViewID=?");
        } else {
            query.BindParam(field.viewID);
            query.BindParam(field.fieldID);
            query.Execute(
                "INSERT INTO TicketFieldViews (ShowField,TicketBoxViewID,TicketFieldID) VALUES "
                "(?,?,?)");
        }
    }
    transaction.Commit();
}
