// The upload-progress page.
#include "extension/UploadProgressPage.h"

#include "foundation/XMLDocument.h"
#include "runtime/ISAPIData.h"
#include "runtime/UploadProgress.h"

// Answers a poll with one Upload element that carries the upload's ID and its percentage from the
// shared progress table.
int CUploadProgressPage::Run(PageEntry_t&) {
    int id = 0;
    m_request->GetURLInt("ID", id, false);
    int cancel = 0;
    m_request->GetURLInt("docancel", cancel, true);
    CUploadProgress& table = CUploadProgress::Instance();
    // Stored before GetProgress reads the table below, so a cancelling request is answered from
    // the updated entry.
    if (cancel == 1) table.SetProgress(id, CUploadProgress::kCancelled);
    CXMLDocument& doc = PageDoc();
    doc.AddElement("Upload", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "ID", id);
    doc.SetAttribute(doc.GetChild(), "Percent", table.GetProgress(id));
    return 0;
}
