// CStdResponse: the standard-response pages "stdresponselist" (one category, favorites, most used
// or search results), "stdresponse" (one response) and "editstdresponse" (its form), and the
// response lists the composer offers. Category 1 ("Drafts") is a personal area where authors
// work on their own responses with view rights only.
#pragma once

#include <sqltypes.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "domain/Attachment.h"
#include "pages/framework/XMLDataClass.h"
#include "runtime/PageVariants.h"

class CStdResponse : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

    // Sets the agent's level and whether the draft rule grants the change; throws kErrAccessDenied
    // below the required level. fromForm: the category comes from the posted form.
    void CheckAccess(AccessLevel required, bool fromForm = false);
    void GenerateXML(bool edit);

    void ListMostUsed();
    void ListFavorites();
    void ListByTicketCategory(int ticketCategoryId);
    void ListByTicketBox(int ticketBoxId);
    // Every response the agent may use, by category (no bodies: the composer inserts by id).
    void ListAll();

    // The actions of the response pages.
    void Save();
    void Delete();
    void AddFavorite();
    void RemoveFavorite();

    // One row of a response list; each list statement reads the columns it has, by name.
    struct ListRow {
        int32_t m_Uses = 0;
        int32_t m_StandardResponseID = 0;
        std::string m_CategoryName;
        std::string m_Subject;
        std::optional<TIMESTAMP_STRUCT> m_Changed;
        std::string m_Body;
    };
    // The response shown or saved.
    struct Response {
        int32_t id = 0;
        std::string subject;
        int32_t category = 0;
        std::string body;
        int32_t author = 0;
        std::optional<TIMESTAMP_STRUCT> created;
        unsigned char isDeleted = 0;
        std::string note;
        std::optional<TIMESTAMP_STRUCT> modified;
        int32_t modifiedBy = 0;
        bool useKeywords = false;
        std::string keywords;
        auto Columns() {
            return std::tie(id, subject, category, body, author, created, isDeleted, note, modified,
                            modifiedBy, useKeywords, keywords);
        }
    };

private:
    // One "StdResponse" element per row.
    enum RowKind { kCategoryRows, kBodyRows, kMostUsedRows, kSearchRows, kAllRows };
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
    [[noreturn]] void FailInvalidID() const;

    variants::StdResponse m_variant = variants::StdResponse::Show;
    Response m_row;
    std::vector<domain::CAttachment> m_attachments;
    bool m_attachmentsLoaded = false;
    int m_usageCount = 0;
    int m_listSelector = 0;
    unsigned char m_level = 0;
    bool m_draftAccess = false;
    bool m_isFavorite = false;
    int m_updateStdList = 0;
    int m_favoriteMod = 0;
};
