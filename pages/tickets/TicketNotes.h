// CTicketNotes: the pages "ticketnotes" and "updateticketnote": comments and telephone-call
// notes on a ticket, with each agent's read state per note.
#pragma once

#include <sqltypes.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "pages/framework/XMLDataClass.h"
#include "pages/people/ContactNotes.h"

class CODBCConn;

class CTicketNotes : public CXMLDataClass {
public:
    explicit CTicketNotes(CISAPIData* request) : CXMLDataClass(request) {}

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

    // A note as its page shows it: its row and the count of its attachments.
    struct Note_t : TicketNotesRow {
        int32_t numAttach = 0;
        auto Columns() {
            return std::tie(numAttach, TicketID, AgentID, DateCreated, IsVoipNote, StartTime,
                            StopTime, ElapsedTime, ContactID, Note);
        }
    };
    // A note in the list of its ticket.
    struct ListedNote_t {
        int32_t id = 0;
        int32_t numAttach = 0;
        std::optional<TIMESTAMP_STRUCT> created;
        int32_t agentId = 0;
        bool isVoip = false;
        std::string text;
        auto Columns() { return std::tie(id, numAttach, created, agentId, isVoip, text); }
    };
    // The notes of a ticket, newest first.
    static std::vector<ListedNote_t> NotesOf(CODBCConn& db, int ticketId);
    // A call time as posted ("MM/DD/YYYY hh:mm:ss AM"); an empty text is no time, any other
    // text that does not fit throws kErrRequiredValue naming the field.
    static std::optional<TIMESTAMP_STRUCT> ParseCallTime(const std::string& text,
                                                         const char* field);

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

    Note_t m_note;
    int m_ticketId = 0;
    int m_noteId = 0;
    std::string m_display;
    int m_beenRead = 0;
    int m_useCutoffDate = 0;
    unsigned char m_phone = 0;
};
