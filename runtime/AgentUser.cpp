// The "user" element of an agent.
#include "runtime/AgentUser.h"

#include "domain/AccessLevels.h"
#include "foundation/XMLDocument.h"
#include "runtime/SessionManager.h"

namespace AgentUser {

// Builds the element in a document of its own, one child per setting, and returns the text; the
// row is only read, and db is used only for agents who are not administrators.
std::string BuildUserXML(const AgentUserRow_t& row, CODBCConn& db) {
    CXMLDocument doc;
    doc.SetDocument("<user/>");
    // Makes the root the current element, because AddElement places new children under the current
    // one.
    doc.FindElement();
    // Writes any non-zero value as 1, so a stored 2 goes out as 1; the numbers added without it,
    // such as closeticketaftersend, keep their value.
    auto flag = [&](const char* name, int value) { doc.AddElement(name, value != 0 ? 1 : 0); };
    doc.AddElement("id", row.AgentID);
    doc.AddElement("name", row.Name, false, true);
    flag("useim", row.UseIM);
    flag("newmessageformat", row.NewMessageFormat);
    flag("useautofill", row.UseAutoFill);
    flag("outboundapproval", row.OutboundApprovalFromID != 0);
    flag("outboundapprover", row.IsOutboundApprover);
    // The resolved name also picks the menu colour below, so both belong to the same style sheet.
    const std::string css =
        row.StyleSheetFile.empty() ? "./stylesheets/standard.css" : row.StyleSheetFile;
    doc.AddElement("stylesheetname", css, false, true);
    doc.AddElement("menubackcolor", MenuBackColor(css), false, true);
    flag("isadmin", row.IsAdmin);
    doc.AddElement("escalatetoagentid", row.EscalateToAgentID);
    flag("quotemsginreply", row.QuoteMsgInReply);
    doc.AddElement("replyquotedprefix", row.ReplyQuotedPrefix, false, true);
    flag("forcespellcheck", row.ForceSpellCheck);
    flag("signaturetopreply", row.SignatureTopReply);
    flag("showmessagesinbound", row.ShowMessagesInbound);
    flag("usepreviewpane", row.UsePreviewPane);
    doc.AddElement("closeticketaftersend", row.CloseTicket);
    doc.AddElement("autoroutetoinbox", row.RouteToInbox);
    flag("usemarkasread", row.UseMarkAsRead);
    doc.AddElement("markasreadseconds", row.MarkAsReadSeconds);
    doc.AddElement("defaultticketboxid", row.DefaultTicketBoxID);
    doc.AddElement("defaultticketdblclick", row.DefaultTicketDblClick);
    doc.AddElement("readreceipt", row.ReadReceipt);
    doc.AddElement("deliveryconfirmation", row.DeliveryConfirmation);
    doc.AddElement("access", nullptr, false, true);
    // The levels must land inside access; nothing follows them, so the element is not left again.
    doc.EnterElement();
    for (const UserAccessItem_t& item : kUserAccessItems) {
        int level = 4;
        if (!row.IsAdmin)
            level = domain::CAccessLevels::Instance().Level(db, row.AgentID, item.objectType, 0);
        doc.AddElement(item.name, level);
    }
    return doc.Text();
}

}  // namespace AgentUser
