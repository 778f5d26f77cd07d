// CTicketNotes: the pages "ticketnotes" and "updateticketnote": comments and telephone-call
// notes on a ticket, with each agent's read state per note.
#pragma once

#include <sqltypes.h>

#include <string>

#include "db/records/TicketNotes.h"
#include "pages/framework/XMLDataClass.h"

class CODBCQuery;

class CTicketNotes : public CXMLDataClass {
public:
    explicit CTicketNotes(CISAPIData* request);

    int Run(PageEntry_t& entry) override;

    void ListNotes();
    void ListContacts();
    void ViewNote();
    void CreateNote();
    void InsertNote();
    void UpdateNote();
    void DeleteNotes();
    void GetReadState();
    void SetReadState();
    bool IsBeforeReadCutoff();
    void GenerateNoteXML();

    // The read cut-off of server parameters 41 and 42, read from the table at each call: true
    // when the item created at `created` counts as read for everybody. A NULL date or a cut-off
    // date that is not month/day/year never counts.
    static bool IsBeforeReadCutoff(CODBCQuery& query, const TIMESTAMP_STRUCT& created,
                                   SQLLEN createdLen);
    // The note text shown in lists: whole up to `limit` characters, else cut to limit - 3
    // and "...".
    static std::string Preview(const std::string& text, size_t limit);

    int BeenRead() const { return m_beenRead; }
    int UseCutoffDate() const { return m_useCutoffDate; }

private:
    int ReadTicketId();
    void LoadNote(int noteId);
    // Reads "NOTE", "IsVoipNote" and, for a telephone note, the call times.
    void ReadPostedNote(bool forUpdate);
    // The agent's level on the note's author: 4 for one's own note.
    unsigned char LevelOnAuthor(int authorId);

    TTicketNotes m_note;
    int m_ticketId = 0;
    int m_noteId = 0;
    std::string m_display;
    int m_beenRead = 0;
    int m_useCutoffDate = 0;
    unsigned char m_phone = 0;
};
