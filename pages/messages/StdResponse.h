// CStdResponse: the standard-response pages "stdresponselist" (one category, favorites, most used
// or search results), "stdresponse" (one response) and "editstdresponse" (its form), and the
// response lists the composer offers. Category 1 ("Drafts") is a personal area where authors
// work on their own responses with view rights only.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "db/records/StandardResponses.h"
#include "pages/framework/XMLDataClass.h"
#include "pages/messages/Attachment.h"

class CStdResponse : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

    // Sets the agent's level and whether the draft rule grants the change; throws 1283 below
    // the required level. fromForm: the category comes from the posted form.
    void CheckAccess(unsigned char required, bool fromForm = false);
    void GenerateXML(bool edit);

    void ListMostUsed();
    void ListFavorites();
    void ListByTicketCategory(int ticketCategoryId);
    void ListByTicketBox(int ticketBoxId);

    // The actions of the response pages.
    void Save();
    void Delete();
    void AddFavorite();
    void RemoveFavorite();

    // One row of a response list, as each list statement reads it.
    struct ListRow;

private:
    // One "StdResponse" element per row.
    enum RowKind { kCategoryRows, kBodyRows, kMostUsedRows, kSearchRows };
    void WriteRows(const std::vector<ListRow>& rows, RowKind kind);
    void ShowList();
    void Show(bool edit);
    void RequireMessageEdit(int messageId);
    void InsertResponse(int messageId);
    void Insert();
    void Update();
    void ReadForm();
    void RemoveUnkeptAttachments();
    void SaveUploads();
    void ListByCategoryName(const std::string& name);
    [[noreturn]] void FailInvalidID(int line) const;

    TStandardResponses m_row;
    std::list<CAttachment> m_attachments;
    bool m_attachmentsLoaded = false;
    int m_usageCount = 0;
    int m_listSelector = 0;
    unsigned char m_level = 0;
    bool m_draftAccess = false;
    bool m_isFavorite = false;
    int m_updateStdList = 0;
    int m_favoriteMod = 0;
};
