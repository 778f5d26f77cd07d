// CSignatures: the signature pages "signatures" (all, administrators only), "signatures_agent"
// and "signatures_group" (one owner's) and "editsignaturepref" (the form, posted back as XML).
// A signature belongs to one agent or one group and may be the owner's default for one ticket
// box or ticket category.
#pragma once

#include <string>

#include "pages/framework/XMLDataClass.h"

class CSignatures : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

    void List();
    void Show();
    void Save();
    void Delete();

    // The text an editor is given: as stored for Internet Explorer, or when it already holds
    // markup; plain text is converted to HTML for the other browsers.
    static std::string TextForEditor(const std::string& text, bool internetExplorer);
    // Whether the request's browser class is Internet Explorer's.
    static bool IsInternetExplorer(const CISAPIData* request);

private:
    void RequireOwnerAccess(int agentId, int groupId, AccessLevel level);
    void ListTicketObjects();

    int m_id = 0;
};
