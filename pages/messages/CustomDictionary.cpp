// Custom dictionary words: listing with the caller's access level, adding a word once per
// dictionary, and deleting posted entries in batches limited to the page's dictionary.
#include "pages/messages/CustomDictionary.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/AgentListActions.h"
#include "pages/framework/FormIdList.h"
#include "pages/framework/FormReader.h"
#include "pages/messages/CustomDictionary.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

// Keeps the words of one dictionary behind a single page. Run hands RunAgentListAction the insert
// and delete methods and a lambda that lists with the access level it is given. All three work on
// m_agentId, which goes into each statement as the dictionary's key.
int CCustomDictionary::Run(PageEntry_t&) {
    RunAgentListAction(*this, *m_request, m_agentId, &CCustomDictionary::Insert,
                       &CCustomDictionary::Delete, [&](unsigned char level) { List(level); });
    return 0;
}

void CCustomDictionary::List(unsigned char level) {
    CXMLDocument& doc = PageDoc();
    CXMLChild(doc, "Access").Attr("Level", int(level));
    for (const WordRow& row : kWords.All(Db(), m_agentId)) {
        CXMLScope entry(doc, "CUSTOM_ENTRY");
        entry.Attr("ID", row.id);
        doc.AddElement("WORD", row.word, false, true);
    }
}

void CCustomDictionary::Insert() {
    const std::string word = kWordField.Read(*m_request).word;
    // Looked up before the insert, so a word this dictionary already has is refused on the WORD
    // field and nothing is written.
    if (kWordId.One(Db(), m_agentId, word))
        ORV_THROW(kErrRequiredValue, "The specified word already exists in the custom dictionary",
                  0, "WORD");
    kAddWord.Execute(Db(), m_agentId, word);
}

void CCustomDictionary::Delete() {
    const std::vector<int> ids = kDeleteForm.Read(*m_request).ids;
    // One transaction spans all batches: Commit comes after the last one, so a throw part way does
    // not leave the earlier deletes committed.
    CDbTransaction transaction(Db());
    ForEachIdBatch(ids, [&](IdSpan batch) {
        // The statement is built anew for each batch because the number of placeholders must equal
        // the number of ids bound.
        kDeleteWords.Execute(Db(), CSqlBuilder().Placeholders("ids", batch.size()), m_agentId,
                             batch);
    });
    transaction.Commit();
}
