// The form-dump page: form fields first (decoded the way the request decodes them), then the URL
// parameters.
#include "extension/FormDump.h"

#include <string>

#include "foundation/XMLDocument.h"
#include "runtime/ISAPIData.h"

// Lists the request in the page document, one FORM element per form field and then one URL element
// per URL parameter, each holding its decoded value.
int CFormDump::Run(PageEntry_t&) {
    CXMLDocument& doc = PageDoc();
    for (const auto& [name, field] : m_request->FormFields()) {
        // A field of length 5 gets a 6-byte buffer, which resize then cuts to the count
        // DecodeValue returns.
        std::string value(field.length + 1, '\0');
        value.resize(CURLDecoder::DecodeValue(field, value.data(), field.length + 1,
                                              m_request->IsURLEncoded()));
        doc.AddElement("FORM", nullptr, false, true);
        const int e = doc.GetChild();
        doc.SetAttribute(e, "Parameter", name);
        if (field.isFile) doc.SetAttribute(e, "Filename", field.fileName);
        doc.SetElementData(e, value, true);
    }
    for (const auto& [name, field] : m_request->URLParams()) {
        std::string value(field.length + 1, '\0');
        // Query parameters are decoded as URL-encoded whatever the form body's encoding.
        value.resize(CURLDecoder::DecodeValue(field, value.data(), field.length + 1, true));
        doc.AddElement("URL", value, false, true);
        doc.SetAttribute(doc.GetChild(), "Parameter", name);
    }
    return 0;
}
