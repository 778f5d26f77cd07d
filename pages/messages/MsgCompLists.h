// CMsgCompLists: the lists the composer window offers besides the message: standard responses
// by kind, the agent's contacts for completing addresses, and the data its script reads (the
// second document: signatures, addresses, box formats and custom fields).
#pragma once

class CISAPIData;
class CODBCConn;
class CXMLDataClass;
class CXMLDocument;

class CMsgCompLists {
public:
    // page: the composer, with whose access rights and cached lists they are written; doc: its
    // page document; agentId: the agent writing.
    CMsgCompLists(CXMLDataClass& page, CISAPIData& request, CXMLDocument& doc, int agentId);

    // The signature a new answer starts with: the agent's for the box, else for the category.
    int DefaultSignature(int boxId, int categoryId);
    // keywordMessageId: the inbound message whose keyword matches are offered, or 0.
    void WriteStdResponses(int boxId, int categoryId, int ticketId, int keywordMessageId);
    void WriteContacts();
    // storedTicket: the custom field values of ticketId are shown too (not for a new ticket).
    void WriteScriptData(int signatureId, bool storedTicket, int ticketId);

private:
    CODBCConn& Db();

    CXMLDataClass& m_page;
    CISAPIData& m_request;
    CXMLDocument& m_doc;
    const int m_agentId;
};
