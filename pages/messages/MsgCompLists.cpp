// The composer's lists: each written where the composer's document expects it.
#include "pages/messages/MsgCompLists.h"

#include <optional>
#include <string>
#include <vector>

#include "db/Statement.h"
#include "domain/Access.h"
#include "foundation/ORVString.h"
#include "foundation/Utf8.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/XMLDataClass.h"
#include "pages/messages/MsgCompLists.sql.h"
#include "pages/messages/StdResponse.h"
#include "runtime/ISAPIData.h"

// Writes the composer's side lists from queries on the request's connection. The lists for the
// page go into the document handed in, in the order the caller asks for them, while
// WriteScriptData fills a second document that belongs to the request. DefaultSignature writes
// nothing; its result is what the composer passes on as the selected signature. Page, request and
// document are borrowed and must outlive the object.
CMsgCompLists::CMsgCompLists(CXMLDataClass& page, CISAPIData& request, CXMLDocument& doc,
                             int agentId)
    : m_page(page), m_request(request), m_doc(doc), m_agentId(agentId) {}

CODBCConn& CMsgCompLists::Db() {
    return *m_request.m_db;
}

// The last id the query returns wins, and 0 means no signature. For box 5 and category 3, if the
// box finds none and the category finds 8 and 12, the result is 12. A box below 2 or a category of
// 1 or less is not looked up.
int CMsgCompLists::DefaultSignature(int boxId, int categoryId) {
    const int agent = m_agentId;
    auto last = [&](int objectType, int actual) {
        const std::vector<int32_t> ids = kSignatures.All(Db(), agent, agent, objectType, actual);
        return ids.empty() ? 0 : ids.back();
    };
    int signature = 0;
    if (boxId >= 2) signature = last(kObjectTicketBox, boxId);
    if (signature == 0 && categoryId > 1) signature = last(kObjectTicketCategory, categoryId);
    return signature;
}

void CMsgCompLists::WriteStdResponses(int boxId, int categoryId, int ticketId,
                                      int keywordMessageId) {
    CXMLDocument& doc = m_doc;
    const bool allowed = m_page.GetAccessLevel(kObjectStdResponses, 0) >= kAccessView;
    CStdResponse responses(&m_request);
    // Each list goes into its own container, filled only for agents who may view responses.
    auto container = [&](const char* name, auto fill) {
        // Without the right to view responses the container is still written, but empty, so the
        // document keeps its shape.
        if (!allowed) {
            CXMLChild(doc, name);
            return;
        }
        CXMLScope scope(doc, name);
        fill();
    };
    container("MostUsedStdResponses", [&] { responses.ListMostUsed(); });
    container("FavoriteStdResponses", [&] { responses.ListFavorites(); });
    // Unlike the other containers, this one is missing altogether when there is no box.
    if (boxId > 0) container("ByTicketBox", [&] { responses.ListByTicketBox(boxId); });
    container("ByTicketCategory", [&] {
        int category = categoryId;
        // Category 1 is replaced by the one found through the ticket, or by 0 when there is none.
        if (category == 1) category = kTicketCategory.One(Db(), ticketId).value_or(0);
        responses.ListByTicketCategory(category);
    });
    // Lists by name find nothing until categories are named after boxes: every response the
    // agent may use is offered too.
    container("AllStdResponses", [&] { responses.ListAll(); });
    // The same empty element stands for a missing right and for a message without an inbound
    // source.
    if (!allowed || keywordMessageId == 0) {
        CXMLChild(doc, "KeywordSearchResults");
        return;
    }
    CXMLScope results(doc, "KeywordSearchResults");
    int index = 0;
    for (const KeywordRow& row : kKeywordResults.All(Db(), keywordMessageId)) {
        CXMLScope item(doc, "StdResponse");
        // Rows are numbered from 0 in query order. The subject is cut to 100 characters, not
        // bytes, so a multibyte character is not split.
        item.Attr("rowIndex", index++)
            .Attr("ID", row.id)
            .Attr("Subject", Utf8FirstCharacters(row.subject, 100))
            .Attr("Score", row.score);
        doc.AddElement("SRBody", row.body, false, true);
    }
}

void CMsgCompLists::WriteContacts() {
    CXMLScope list(m_doc, "Contacts");
    int index = 0;
    for (const NamedAddress& row : kAgentContacts.All(Db(), m_agentId))
        CXMLChild(m_doc, "Contact")
            .Attr("Index", index++)
            .Attr("Name", row.name)
            .Attr("Email", row.address);
}

// The second document is one "DATA" element: a document holds one root, so lists written beside
// each other at its top would be refused after the first.
void CMsgCompLists::WriteScriptData(int signatureId, bool storedTicket, int ticketId) {
    CXMLDocument& second = m_request.m_scriptDoc;
    // The position is reset first so that DATA becomes the root and the lists that follow land
    // inside it.
    second.ResetPosition();
    second.AddElement("DATA");
    m_page.ListSignatures(m_agentId, second, true, signatureId);
    m_page.ListAgentEmailAddresses(m_agentId, second);
    m_page.ListAccessibleDefaultEmailAddressNames(kAccessChange, second, 0);
    m_page.ListTicketBoxAddrs(second);
    {
        CXMLScope list(second, "TicketBoxesFromFormat");
        for (const FromFormatRow& row : kFromFormats.All(Db()))
            CXMLChild(second, "TicketBoxFromFormat").Attrs(row);
    }
    {
        CXMLScope list(second, "TicketFieldTicketBoxes");
        // The row is taken by value because its name is shortened to 49 characters before it is
        // written.
        for (BoxFieldRow row : kBoxFields.All(Db())) {
            row.name = Utf8FirstCharacters(row.name, 49);
            CXMLChild(second, "TicketFieldTicketBox").Attrs(row);
        }
    }
    // A new ticket has no stored field values yet, so its TicketFields element is left out.
    if (storedTicket) {
        CXMLScope list(second, "TicketFields");
        for (const FieldValueRow& row : kTicketFieldValues.All(Db(), ticketId))
            CXMLChild(second, "Field").Attrs(row);
    }
}
