// Writing a page document by scopes: an element is entered where its scope begins and left where
// the scope ends, so an early return or a throw can never leave the position inside it.
//
//   {
//       CXMLScope list(doc, "TicketBoxOwners");          // <TicketBoxOwners> entered
//       for (const OwnerRow& row : rows)
//           CXMLChild(doc, "TicketBoxOwner").Attr("ID", row.id).Attr("Description", row.name);
//   }                                                     // left again
#pragma once

#include <string>

#include "foundation/XMLDocument.h"

// A child element of the current element that takes attributes; the position stays where it is.
class CXMLChild {
public:
    CXMLChild(CXMLDocument& doc, const char* name) : m_doc(doc) {
        doc.AddElement(name, nullptr, false, true);
        m_element = doc.GetChild();
    }

    CXMLChild& Attr(const char* name, int value) {
        m_doc.SetAttribute(m_element, name, value);
        return *this;
    }
    CXMLChild& Attr(const char* name, const char* value) {
        m_doc.SetAttribute(m_element, name, value);
        return *this;
    }
    CXMLChild& Attr(const char* name, const std::string& value) {
        return Attr(name, value.c_str());
    }
    // The fields of a row that its statement file marks as attributes ("@Name").
    template <class Row>
    CXMLChild& Attrs(const Row& row) {
        row.WriteAttrs(*this);
        return *this;
    }
    // Element text, escaped (or as CDATA).
    CXMLChild& Text(const std::string& text, bool asCDATA = false) {
        m_doc.SetElementData(m_element, text, asCDATA);
        return *this;
    }

    int Element() const { return m_element; }

protected:
    CXMLDocument& m_doc;
    int m_element = 0;
};

// A child element of the current element, entered for the life of the scope: what is added
// meanwhile goes inside it.
class CXMLScope : public CXMLChild {
public:
    CXMLScope(CXMLDocument& doc, const char* name) : CXMLChild(doc, name) { doc.EnterElement(); }
    ~CXMLScope() { m_doc.LeaveElement(); }
    CXMLScope(const CXMLScope&) = delete;
    CXMLScope& operator=(const CXMLScope&) = delete;

    CXMLScope& Attr(const char* name, int value) {
        CXMLChild::Attr(name, value);
        return *this;
    }
    CXMLScope& Attr(const char* name, const char* value) {
        CXMLChild::Attr(name, value);
        return *this;
    }
    CXMLScope& Attr(const char* name, const std::string& value) {
        CXMLChild::Attr(name, value);
        return *this;
    }
    template <class Row>
    CXMLScope& Attrs(const Row& row) {
        CXMLChild::Attrs(row);
        return *this;
    }
};
