// Standard responses: the lists (category, favorites, most used, search), one response shown or
// edited, saving with attachments, deletion that switches off automatic replies using it,
// favorites, and the composer's insertion with its usage record.
#include "pages/messages/StdResponse.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/records/Attachments.h"
#include "db/records/StandardResponseUsage.h"
#include "db/records/StdResponseAttachments.h"
#include "db/records/StdResponseFavorites.h"
#include "foundation/AttachFns.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ListCache.h"
#include "pages/framework/Ticket.h"
#include "pages/messages/Signatures.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/UploadProgress.h"
#include "services/AttachmentLinks.h"

namespace {

constexpr int kDrafts = 1;
constexpr int kSearchResults = -3;
constexpr int kFavorites = -2;
constexpr int kMostUsed = -1;
constexpr int kEngineConfigRoutingRules = 0;

constexpr const char* kFavoritesSql =
    "SELECT StandardResponses.StandardResponseID, Subject, DateModified, StandardResponse FROM "
    "StdResponseFavorites INNER JOIN StandardResponses ON StdResponseFavorites.StandardResponseID "
    "= StandardResponses.StandardResponseID WHERE StdResponseFavorites.AgentID = ? AND "
    "StandardResponses.IsDeleted = 0 ORDER BY Subject";

constexpr const char* kMostUsedSql =
    "SELECT TOP 25 COUNT(*), StandardResponses.StandardResponseID, Subject, DateModified, "
    "CAST(StandardResponses.StandardResponse as varchar(4000)) AS Body FROM StandardResponseUsage "
    "INNER JOIN StandardResponses on StandardResponseUsage.StandardResponseID = "
    "StandardResponses.StandardResponseID WHERE StandardResponseUsage.AgentID = ? AND "
    "StandardResponses.IsDeleted = 0 GROUP BY StandardResponses.StandardResponseID, "
    "StandardResponses.Subject, StandardResponses.DateModified, "
    "CAST(StandardResponses.StandardResponse as varchar(4000)) ORDER BY 1 DESC";

constexpr const char* kByCategoryNameSql =
    "SELECT StandardResponses.StandardResponseID, Subject, DateModified, StandardResponse FROM "
    "StandardResponses INNER JOIN StdResponseCategories ON StandardResponses.StdResponseCatID = "
    "StdResponseCategories.StdResponseCatID WHERE StdResponseCategories.CategoryName = ? AND "
    "StandardResponses.IsDeleted = 0 ORDER BY Subject";

std::string DateText(const TIMESTAMP_STRUCT& value, SQLLEN indicator) {
    if (indicator == SQL_NULL_DATA) return "";
    CORVString text;
    GetDateTimeString(&value, indicator, &text, true, true);
    return text.str();
}

std::string Escaped(const char* text, bool forScript) {
    CORVString s(text);
    if (forScript) s.EscapeJavaScript(true);
    s.EscapeAngleBrackets();
    return s.str();
}

}  // namespace

[[noreturn]] void CStdResponse::FailInvalidID(int line) const {
    CORVString message;
    message.Format("Invalid StandardResponseID (%d)", m_row.m_StandardResponseID);
    throw CORVException("StdResponse", line, 771, message, 1, "");
}

int CStdResponse::Run(PageEntry_t& entry) {
    const std::string& page = m_request->PageName();
    if (strcasecmp(page.c_str(), "stdresponselist") == 0) {
        ShowList();
        return 0;
    }
    const bool edit = strcasecmp(page.c_str(), "editstdresponse") == 0;
    int id = 0;
    if (m_request->GetURLInt("InsertResponse", id, true)) {
        m_row.m_StandardResponseID = id;
        int messageId = 0;
        m_request->GetURLInt("MESSAGE", messageId, false);
        RequireMessageEdit(messageId);
        Show(edit);
        InsertResponse(messageId);
        return 0;
    }
    FieldRef_t used;
    if (m_request->FindURLParam("UsedResponse", used)) return 0;

    if (!m_request->GetURLInt("ID", id, true)) m_request->GetFormInt("ID", id, true);
    m_row.m_StandardResponseID = id;
    if (m_request->GetURLInt("CATEGORYID", m_listSelector, true))
        m_row.m_StdResponseCatID = m_listSelector;
    std::string action;
    if (!m_request->GetFormString("ACTION", action, true))
        m_request->GetURLString("ACTION", action, true);

    bool shown = true;
    if (action == "update") {
        if (id == 0)
            Insert();
        else
            Update();
    } else if (action == "delete") {
        Delete();
    } else if (action == "addfavorite") {
        AddFavorite();
    } else if (action == "removefavorite") {
        RemoveFavorite();
    } else {
        shown = false;
    }
    if (shown) {
        entry.path = "stdresponse.orv";
        Show(false);
    } else {
        Show(edit);
    }
    return 0;
}

void CStdResponse::CheckAccess(unsigned char required, bool fromForm) {
    m_draftAccess = false;
    int category = 0;
    if (fromForm)
        m_request->GetFormInt("CATEGORYID", category, false);
    else
        m_request->GetURLInt("CATEGORYID", category, true);
    m_level = RequireAccess(kObjectStdResponses, 0, category == kDrafts ? 2 : required);
    if (category != kDrafts || m_level >= 4) return;
    if (m_row.m_StandardResponseID != 0) {
        CODBCQuery& query = *m_request->m_statement;
        const int32_t id = m_row.m_StandardResponseID;
        int32_t author = 0, storedCategory = 0;
        query.Initialize(1, 0);
        query.BindParam(id);
        query.BindCol(author);
        query.BindCol(storedCategory);
        query.Execute(
            "SELECT AgentID, StdResponseCatID FROM StandardResponses WHERE StandardResponseID=?");
        if (query.Fetch() != 0) FailInvalidID(__LINE__);
        // The draft rule covers the author's own drafts only: naming category 1 in the request
        // does not open a response filed elsewhere.
        if (author != SessionAgentID() || storedCategory != kDrafts) {
            m_level = RequireAccess(kObjectStdResponses, 0, required);
            return;
        }
    }
    m_draftAccess = true;
}

void CStdResponse::ShowList() {
    m_level = RequireAccess(kObjectStdResponses, 0, 2);
    m_request->GetURLInt("ID", m_listSelector, false);
    CXMLDocument& doc = PageDoc();
    doc.AddElement("Category", nullptr, false, true);
    doc.EnterElement();
    doc.SetAttribute(doc.GetCurrent(), "ID", m_listSelector);
    AddStdResponseCategoryAttrib("Name", m_listSelector, true);
    doc.SetAttribute(doc.GetCurrent(), "Access", m_level);
    doc.LeaveElement();

    CODBCQuery& query = *m_request->m_statement;
    const int32_t agentId = SessionAgentID();
    const int32_t category = m_listSelector;
    switch (m_listSelector) {
        case kMostUsed:
            query.Initialize(1, 0);
            query.BindParam(agentId);
            query.Execute(kMostUsedSql);
            WriteRows(query, kMostUsedRows);
            return;
        case kFavorites:
            query.Initialize(1, 0);
            query.BindParam(agentId);
            query.Execute(kFavoritesSql);
            WriteRows(query, kBodyRows);
            return;
        case kSearchResults:
            break;
        default:
            query.Initialize(1, 0);
            query.BindParam(category);
            query.Execute(
                "SELECT StandardResponseID, Subject, DateModified FROM StandardResponses WHERE "
                "StdResponseCatID = ? AND IsDeleted = 0 ORDER BY Subject");
            WriteRows(query, kCategoryRows);
            return;
    }

    int exact = 0;
    m_request->GetFormInt("optSubject", exact, true);
    std::string subject, content, note;
    m_request->GetFormString("txtSubject", subject, true);
    m_request->GetFormString("txtContent", content, true);
    m_request->GetFormString("txtNote", note, true);
    if (subject.empty() && content.empty() && note.empty()) return;

    auto pattern = [](const std::string& text, bool surround) {
        CORVString p(text);
        p.EscapeLikePattern();
        return surround ? "%" + p.str() + "%" : p.str();
    };
    std::vector<std::string> values;
    std::string where;
    auto add = [&](const std::string& text, const char* condition, bool surround) {
        if (text.empty()) return;
        if (!where.empty()) where += " AND ";
        where += condition;
        values.push_back(pattern(text, surround));
    };
    add(subject, "Subject LIKE ?", exact == 0);
    add(content, "StandardResponse LIKE ?", true);
    add(note, "Note LIKE ?", true);
    // Drafts are their authors' own: others' drafts are found only by those who manage all.
    const bool ownDraftsOnly = m_level < 4;
    query.Initialize(1, 0);
    for (const std::string& value : values) query.BindParam(value.c_str());
    if (ownDraftsOnly) query.BindParam(agentId);
    // The built-in categories "Uncategorized" (0) and "Drafts" (1) have no row of their own:
    // an inner join would never find their responses.
    const std::string sql =
        "SELECT StandardResponses.StandardResponseID, "
        "COALESCE(StdResponseCategories.CategoryName, CASE StandardResponses.StdResponseCatID "
        "WHEN 0 THEN 'Uncategorized' WHEN 1 THEN 'Drafts' ELSE '' END), Subject, DateCreated "
        "FROM StandardResponses LEFT JOIN StdResponseCategories ON "
        "StandardResponses.StdResponseCatID = StdResponseCategories.StdResponseCatID WHERE (" +
        where + ")" +
        (ownDraftsOnly ? " AND (StandardResponses.StdResponseCatID <> 1 OR "
                         "StandardResponses.AgentID = ?)"
                       : "");
    query.Execute(sql.c_str());
    WriteRows(query, kSearchRows);
}

void CStdResponse::WriteRows(CODBCQuery& query, RowKind kind) {
    int32_t id = 0, count = 0;
    char subject[101] = {}, category[51] = {};
    TIMESTAMP_STRUCT date = {};
    SQLLEN idLen = 0, countLen = 0, subjectLen = 0, categoryLen = 0, dateLen = 0;
    // The statement is already executed: columns are bound for the fetches.
    if (kind == kMostUsedRows) query.BindCol(count, &countLen);
    query.BindCol(id, &idLen);
    if (kind == kSearchRows) query.BindCol(category, sizeof category, &categoryLen);
    query.BindCol(subject, sizeof subject, &subjectLen);
    query.BindCol(date, &dateLen);
    // The list page shows subjects only; the composer's lists carry the bodies for its script.
    const bool withBody = (kind == kBodyRows || kind == kMostUsedRows) &&
                          strcasecmp(m_request->PageName().c_str(), "stdresponselist") != 0;
    LongText_t body;

    CXMLDocument& doc = PageDoc();
    int rowIndex = 0;
    while (query.Fetch() == 0) {
        if (subjectLen == SQL_NULL_DATA) subject[0] = '\0';
        if (categoryLen == SQL_NULL_DATA) category[0] = '\0';
        if (withBody) {
            query.GetData(SQL_C_CHAR, &body.m_pBuf, &body.m_nAlloc, &body.m_nLen);
            if (body.m_nLen == SQL_NULL_DATA) body.m_pBuf[0] = '\0';
        }
        m_usageCount = kind == kMostUsedRows ? count : 0;
        doc.AddElement("StdResponse", nullptr, false, true);
        const int e = doc.GetChild();
        doc.SetAttribute(e, "rowIndex", rowIndex++);
        doc.SetAttribute(e, "ID", id);
        doc.SetAttribute(e, "Subject", Escaped(subject, withBody));
        doc.SetAttribute(e, "LastModified", DateText(date, dateLen));
        doc.SetAttribute(e, "UsageCount", m_usageCount);
        if (kind == kSearchRows) doc.SetAttribute(e, "CategoryName", category);
        if (withBody) {
            doc.EnterElement();
            doc.AddElement("SRBody", Escaped(body.c_str(), true), false, true);
            doc.LeaveElement();
        }
    }
}

void CStdResponse::ListMostUsed() {
    RequireAccess(kObjectStdResponses, 0, 2);
    CODBCQuery& query = *m_request->m_statement;
    const int32_t agentId = SessionAgentID();
    query.Initialize(1, 0);
    query.BindParam(agentId);
    query.Execute(kMostUsedSql);
    WriteRows(query, kMostUsedRows);
}

void CStdResponse::ListFavorites() {
    RequireAccess(kObjectStdResponses, 0, 2);
    CODBCQuery& query = *m_request->m_statement;
    const int32_t agentId = SessionAgentID();
    query.Initialize(1, 0);
    query.BindParam(agentId);
    query.Execute(kFavoritesSql);
    WriteRows(query, kBodyRows);
}

void CStdResponse::ListByCategoryName(const std::string& name) {
    CODBCQuery& query = *m_request->m_statement;
    query.Initialize(1, 0);
    query.BindParam(name.c_str());
    query.Execute(kByCategoryNameSql);
    WriteRows(query, kBodyRows);
}

void CStdResponse::ListByTicketCategory(int ticketCategoryId) {
    RequireAccess(kObjectStdResponses, 0, 2);
    std::string name;
    if (!GetTicketCategoryName(ticketCategoryId, name)) return;
    ListByCategoryName(name);
}

void CStdResponse::ListByTicketBox(int ticketBoxId) {
    RequireAccess(kObjectStdResponses, 0, 2);
    std::string name;
    if (!GetTicketBoxName(ticketBoxId, name)) return;
    ListByCategoryName(name);
}

void CStdResponse::Show(bool edit) {
    CheckAccess(2);
    int category = 0;
    if (m_request->GetURLInt("category", category, true)) m_row.m_StdResponseCatID = category;
    if (m_row.m_StandardResponseID != 0) {
        if (m_row.Query(*m_request->m_statement) != 0) FailInvalidID(__LINE__);
        CODBCQuery& query = *m_request->m_statement;
        const int32_t id = m_row.m_StandardResponseID, agentId = SessionAgentID();
        int32_t found = 0;
        query.Initialize(1, 0);
        query.BindParam(id);
        query.BindParam(agentId);
        query.BindCol(found);
        query.Execute(
            "SELECT StandardResponseID FROM StdResponseFavorites WHERE StandardResponseID = ? AND "
            "AgentID = ?");
        m_isFavorite = query.Fetch() == 0;
        if (!m_attachmentsLoaded) {
            CAttachment lister(m_request);
            lister.ListStdResponseAttachments(m_row.m_StandardResponseID, m_attachments);
            m_attachmentsLoaded = true;
        }
    }
    GenerateXML(edit);
}

void CStdResponse::GenerateXML(bool edit) {
    CXMLDocument& doc = PageDoc();
    doc.AddElement("StdResponse", nullptr, false, true);
    doc.EnterElement();
    const int e = doc.GetCurrent();
    const bool exists = m_row.m_StandardResponseID != 0;
    doc.SetAttribute(e, "UpdateStdList", m_updateStdList);
    doc.SetAttribute(e, "FavoriteMod", m_favoriteMod);
    doc.SetAttribute(e, "Access", m_level);
    doc.SetAttribute(e, "DraftAccess", m_draftAccess ? 1 : 0);
    doc.SetAttribute(e, "ID", m_row.m_StandardResponseID);
    doc.SetAttribute(e, "IsDeleted", m_row.m_IsDeleted);
    doc.SetAttribute(e, "IsFavorite", m_isFavorite ? 1 : 0);
    doc.SetAttribute(e, "CategoryID",
                     m_listSelector == kSearchResults ? kSearchResults : m_row.m_StdResponseCatID);
    doc.SetAttribute(e, "DateCreated",
                     exists ? DateText(m_row.m_DateCreated, m_row.m_DateCreatedLen) : "");
    doc.SetAttribute(e, "LastModified",
                     exists ? DateText(m_row.m_DateModified, m_row.m_DateModifiedLen) : "");
    if (exists) {
        AddAgentNameAttrib("Author", m_row.m_AgentID, "Not Available");
        AddAgentNameAttrib("ModifiedBy", m_row.m_ModifiedBy, "Not Available");
    } else {
        doc.SetAttribute(e, "Author", "");
        doc.SetAttribute(e, "ModifiedBy", "");
    }

    doc.AddElement("Subject", Escaped(m_row.m_Subject, false), false, true);
    CORVString raw(m_row.m_Subject);
    raw.EscapeJavaScript(true);
    doc.AddElement("SubjectRaw", raw.str(), false, true);

    std::string body, note;
    if (edit) {
        note = m_row.m_Note.c_str();
        body = CSignatures::TextForEditor(m_row.m_StandardResponse.c_str(),
                                          CSignatures::IsInternetExplorer(m_request));
    } else {
        CORVString text(m_row.m_StandardResponse.c_str());
        text.TextToHtml();
        body = text.str();
        CORVString formatted(m_row.m_Note.c_str());
        formatted.FormatBodyForDisplay(false, 0, false, 0, false);
        note = formatted.str();
    }
    doc.AddElement("Body", nullptr, false, true);
    doc.SetElementData(doc.GetChild(), body, true);
    doc.AddElement("Note", nullptr, false, true);
    doc.SetElementData(doc.GetChild(), note, true);
    doc.AddElement("keyword", nullptr, false, true);
    doc.EnterElement();
    doc.AddElement("usekeywords", m_row.m_UseKeywords ? 1 : 0);
    doc.AddElement("keywords", m_row.m_UseKeywords ? m_row.m_Keywords : "", false, true);
    doc.LeaveElement();
    for (CAttachment& attachment : m_attachments) attachment.GenerateXML();
    doc.LeaveElement();

    if (!edit) return;
    doc.AddElement("Upload", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "ID", CUploadProgress::Instance().NewUploadID());
    if (m_draftAccess && m_level < 3) {
        doc.AddElement("stdrespcategories", nullptr, false, true);
        doc.EnterElement();
        doc.AddElement("stdrespcategory", nullptr, false, true);
        doc.EnterElement();
        doc.AddElement("id", kDrafts);
        doc.AddElement("name", "Drafts", false, true);
        doc.LeaveElement();
        doc.LeaveElement();
        return;
    }
    // The cached list leaves out the two built-in categories, which are added to it here.
    std::string xml;
    m_request->m_cache->m_StdResponseCategories.GetXML(xml);
    if (xml.empty()) xml = "<stdrespcategories/>";
    doc.AddSubDocument(xml, false, true);
    doc.EnterElement();
    for (auto [id, name] : {std::pair{kDrafts, "Drafts"}, std::pair{0, "Uncategorized"}}) {
        doc.AddElement("stdrespcategory", nullptr, false, true);
        doc.EnterElement();
        doc.AddElement("id", id);
        doc.AddElement("name", name, false, true);
        doc.LeaveElement();
    }
    doc.LeaveElement();
}

void CStdResponse::ReadForm() {
    int category = 0;
    m_request->GetFormInt("CATEGORYID", category, false);
    m_row.m_StdResponseCatID = category;
    m_request->GetFormBuffer("SUBJECT", m_row.m_Subject, sizeof m_row.m_Subject, false);
    std::string text;
    m_request->GetFormString("BODY", text, false);
    m_row.m_StandardResponse.Set(text);
    m_request->GetFormString("NOTES", text, false);
    m_row.m_Note.Set(text);
    bool useKeywords = false;
    m_request->HasFormField("chkKeywords", useKeywords);
    m_row.m_UseKeywords = useKeywords ? 1 : 0;
    m_row.m_Keywords[0] = '\0';
    m_request->GetFormBuffer("keywords", m_row.m_Keywords, sizeof m_row.m_Keywords, true);
}

void CStdResponse::Insert() {
    ReadForm();
    CheckAccess(3, true);
    TIMESTAMP_STRUCT now = {};
    GetTimeStamp(&now);
    m_row.m_AgentID = m_row.m_ModifiedBy = SessionAgentID();
    m_row.m_DateCreated = m_row.m_DateModified = now;
    m_row.m_DateCreatedLen = m_row.m_DateModifiedLen = sizeof now;
    m_row.m_IsApproved = 1;
    m_row.m_IsDeleted = 0;
    m_row.Insert(*m_request->m_statement);
    SaveUploads();
    m_updateStdList = 1;
}

void CStdResponse::Update() {
    ReadForm();
    CheckAccess(3, true);
    TIMESTAMP_STRUCT now = {};
    GetTimeStamp(&now);
    SQLLEN nowLen = sizeof now;
    const int32_t agentId = SessionAgentID(), id = m_row.m_StandardResponseID,
                  category = m_row.m_StdResponseCatID;
    CODBCQuery& query = *m_request->m_statement;
    query.Initialize(1, 0);
    query.BindParam(m_row.m_Subject);
    query.BindParam(category);
    query.BindParamLongText(m_row.m_StandardResponse.c_str());
    query.BindParamLongText(m_row.m_Note.c_str());
    query.BindParam(now, &nowLen);
    query.BindParam(agentId);
    if (m_row.m_UseKeywords) {
        query.BindParamBit(m_row.m_UseKeywords);
        query.BindParam(m_row.m_Keywords);
    }
    query.BindParam(id);
    const int rc = query.Execute(
        m_row.m_UseKeywords
            ? "UPDATE StandardResponses SET Subject=?,StdResponseCatID=?,StandardResponse=?,"
              "Note=?, DateModified=?, ModifiedBy=?, UseKeywords=?, Keywords=? WHERE "
              "StandardResponseID=?"
            : "UPDATE StandardResponses SET Subject=?,StdResponseCatID=?,StandardResponse=?,"
              "Note=?, DateModified=?, ModifiedBy=? WHERE StandardResponseID=?");
    if (rc == 100 || query.GetRowCount() != 1) FailInvalidID(__LINE__);
    RemoveUnkeptAttachments();
    SaveUploads();
    m_updateStdList = 1;
}

void CStdResponse::RemoveUnkeptAttachments() {
    std::string kept;
    m_request->GetFormString("SAVEDATTACHMENT", kept, false);
    std::set<int> keep;
    CORVString list(kept);
    list.ResetListPos();
    int attachmentId = 0;
    while (list.GetNextInt(attachmentId)) keep.insert(attachmentId);

    std::list<CAttachment> current;
    CAttachment lister(m_request);
    lister.ListStdResponseAttachments(m_row.m_StandardResponseID, current);
    CODBCQuery& query = *m_request->m_statement;
    const int32_t id = m_row.m_StandardResponseID;
    for (CAttachment& attachment : current) {
        if (keep.count(attachment.m_AttachmentID)) continue;
        const int32_t aid = attachment.m_AttachmentID;
        query.Initialize(1, 0);
        query.BindParam(id);
        query.BindParam(aid);
        query.Execute(
            "DELETE FROM StdResponseAttachments WHERE StandardResponseID=? AND AttachmentID=?");
        if (GetAttachmentRefCount(query, aid) == 0) attachment.Delete();
    }
}

void CStdResponse::SaveUploads() {
    std::string folder;
    CODBCQuery& query = *m_request->m_statement;
    for (const auto& [name, field] : m_request->FormFields()) {
        if (!field.isFile) continue;
        std::string fileName, path, major, minor;
        int size = 0;
        const int rc =
            m_request->GetFormFile(name.c_str(), fileName, path, major, minor, size, false);
        if (rc == 1537) continue;
        if (rc == 1035) {
            RaiseDiskFullAlert(fileName.c_str());
            CORVString message;
            message.Format("Unable to save attachment (%s). The disk is full.", fileName.c_str());
            throw CORVException("StdResponse", __LINE__, 1032, message, 1, "");
        }
        if (path.empty()) continue;
        if (folder.empty()) GetOutboundAttachFolder(&folder);
        std::string virus;
        const int state = ScanFile(path.c_str(), virus);
        if (state == 3 || state == 4 || state == 6) {
            // The infected upload leaves no file behind (the scanner keeps its quarantined copy).
            std::remove(path.c_str());
            throw CORVException("StdResponse", __LINE__, 1030, CORVString(256u), 1,
                                fileName.c_str());
        }
        TAttachments row;
        std::string location = path;
        if (location.compare(0, folder.size(), folder) == 0) location.erase(0, folder.size());
        std::snprintf(row.m_AttachmentLocation, sizeof row.m_AttachmentLocation, "%s",
                      location.c_str());
        std::snprintf(row.m_MediaType, sizeof row.m_MediaType, "%s", major.c_str());
        std::snprintf(row.m_MediaSubType, sizeof row.m_MediaSubType, "%s", minor.c_str());
        std::snprintf(row.m_ContentDisposition, sizeof row.m_ContentDisposition, "attachment");
        std::snprintf(row.m_FileName, sizeof row.m_FileName, "%s", fileName.c_str());
        std::snprintf(row.m_VirusName, sizeof row.m_VirusName, "%s", virus.c_str());
        row.m_FileSize = size;
        row.m_VirusScanStateID = state;
        row.m_IsInbound = 0;
        row.Insert(query);
        TStdResponseAttachments link;
        link.m_StandardResponseID = m_row.m_StandardResponseID;
        link.m_AttachmentID = row.m_AttachmentID;
        link.Insert(query);
        CUploadProgress::Instance().SetProgress(m_request->UploadID(), -1);
    }
}

void CStdResponse::Delete() {
    CheckAccess(4);
    TIMESTAMP_STRUCT now = {};
    GetTimeStamp(&now);
    SQLLEN nowLen = sizeof now;
    const int32_t agentId = SessionAgentID(), id = m_row.m_StandardResponseID;
    CODBCQuery& query = *m_request->m_statement;
    bool rulesChanged = false;
    {
        CDbTransaction transaction(query);
        query.Initialize(1, 0);
        query.BindParam(now, &nowLen);
        query.BindParam(agentId);
        query.BindParam(id);
        if (query.Execute("UPDATE StandardResponses SET DeletedTime=?, DeletedBy=?, IsDeleted=1 "
                          "WHERE StandardResponseID=?") == 100 ||
            query.GetRowCount() != 1)
            FailInvalidID(__LINE__);
        query.Initialize(1, 0);
        query.BindParam(id);
        rulesChanged = query.Execute(
                           "UPDATE RoutingRules SET AutoReplyEnable=0,"
                           "AutoReplyWithStdResponse=0 WHERE "
                           "AutoReplyWithStdResponse=? ") != 100 &&
                       query.GetRowCount() > 0;
        query.Initialize(1, 0);
        query.BindParam(id);
        query.Execute(
            "UPDATE TicketBoxes SET AutoReplyEnable=0,AutoReplyWithStdResponse=0 WHERE "
            "AutoReplyWithStdResponse=? ");
        transaction.Commit();
    }
    if (rulesChanged) m_request->m_engine.NotifyConfigChange(kEngineConfigRoutingRules);

    int32_t category = 0;
    query.Initialize(1, 0);
    query.BindParam(id);
    query.BindCol(category);
    query.Execute(
        "SELECT TOP 1 StdResponseCatID FROM StandardResponses WHERE StandardResponseID = ? ");
    if (query.Fetch() != 0) FailInvalidID(__LINE__);
    int32_t next = 0;
    query.Initialize(1, 0);
    query.BindParam(category);
    query.BindCol(next);
    query.Execute(
        "SELECT TOP 1 StandardResponseID FROM StandardResponses WHERE StdResponseCatID = ? AND "
        "IsDeleted = 0 ORDER BY Subject");
    if (query.Fetch() != 0) next = 0;
    m_row = TStandardResponses();
    m_row.m_StandardResponseID = next;
    m_row.m_StdResponseCatID = category;
    m_updateStdList = 1;
}

void CStdResponse::AddFavorite() {
    CODBCQuery& query = *m_request->m_statement;
    const int32_t id = m_row.m_StandardResponseID, agentId = SessionAgentID();
    int32_t found = 0;
    query.Initialize(1, 0);
    query.BindParam(id);
    query.BindParam(agentId);
    query.BindCol(found);
    query.Execute(
        "SELECT StandardResponseID FROM StdResponseFavorites WHERE StandardResponseID = ? AND "
        "AgentID = ?");
    if (query.Fetch() == 0) return;
    TStdResponseFavorites row;
    row.m_StandardResponseID = id;
    row.m_AgentID = agentId;
    row.Insert(query);
    m_favoriteMod = 1;
}

void CStdResponse::RemoveFavorite() {
    CODBCQuery& query = *m_request->m_statement;
    const int32_t id = m_row.m_StandardResponseID, agentId = SessionAgentID();
    query.Initialize(1, 0);
    query.BindParam(id);
    query.BindParam(agentId);
    if (query.Execute("DELETE FROM StdResponseFavorites WHERE StandardResponseID = ? AND AgentID = "
                      "? ") == 100 ||
        query.GetRowCount() != 1)
        FailInvalidID(__LINE__);
    m_favoriteMod = 1;
}

// The response's attachments are linked to the message: the agent must be allowed to change it,
// as for attachments added in the composer (edit access to the message's ticket).
void CStdResponse::RequireMessageEdit(int messageId) {
    CODBCQuery& query = *m_request->m_statement;
    const int32_t id = messageId;
    int32_t ticketId = 0;
    SQLLEN ticketLen = 0;
    query.Initialize(1, 0);
    query.BindCol(ticketId, &ticketLen);
    query.BindParam(id);
    query.Execute("SELECT TicketID FROM OutboundMessages WHERE OutboundMessageID=?");
    const bool found = query.Fetch() == 0;
    query.Initialize(1, 0);
    if (!found) {
        CORVString message;
        message.Format("Invalid OutboundMessageID (%d)", messageId);
        throw CORVException("StdResponse", __LINE__, 771, message, 1, "");
    }
    CTicket(m_request, ticketLen > 0 ? ticketId : 0).RequireEdit(true);
}

void CStdResponse::InsertResponse(int messageId) {
    CODBCQuery& query = *m_request->m_statement;
    TIMESTAMP_STRUCT now = {};
    GetTimeStamp(&now);
    TStandardResponseUsage usage;
    usage.m_StandardResponseID = m_row.m_StandardResponseID;
    usage.m_AgentID = SessionAgentID();
    usage.m_DateUsed = now;
    usage.m_DateUsedLen = sizeof now;
    usage.Insert(query);
    for (CAttachment& attachment : m_attachments) {
        if (attachment.m_VirusScanStateID == kScanStateNotScanned) ScanAttachment(attachment, 0);
        const int32_t aid = attachment.m_AttachmentID, mid = messageId;
        query.Initialize(1, 0);
        query.BindParam(aid);
        query.BindParam(mid);
        query.Execute(
            "INSERT INTO OutboundMessageAttachments (AttachmentID,OutboundMessageID) VALUES (?,?)");
    }
}
