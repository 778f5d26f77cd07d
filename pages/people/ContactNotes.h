// CContactNotes: the page "contactnotes": notes about a contact, or an agent's own notes
// (contact 0), among them telephone notes with start, stop and elapsed time, each with
// optional attachments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "db/Statement.h"
#include "db/rows/Rows.h"
#include "pages/framework/XMLDataClass.h"

class CXMLScope;

// A telephone note's "TimeTextArea", "TimeStart" and "TimeStop" as the note forms of either
// notes page, a contact's or a ticket's, show them.
void WriteCallTimes(CXMLScope& element, const std::optional<TIMESTAMP_STRUCT>& start,
                    const std::optional<TIMESTAMP_STRUCT>& stop, const std::string& elapsed);

// One note as the page holds it: its row and the count of its attachments; the select list of
// a stored note in Columns().
struct ContactNote : ContactNotesRow {
    int32_t numAttach = 0;
    auto Columns() {
        return std::tie(numAttach, ContactID, AgentID, DateCreated, IsVoipNote, StartTime, StopTime,
                        ElapsedTime, Subject, Note);
    }
};

class CContactNotes : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

    void List();
    void NewNote();
    void ViewNote();
    void GenerateXML();
    void Insert();
    void Update();
    void Delete();

    // "MM/DD/YYYY hh:mm:ss AM" into a timestamp; an empty text gives none (NULL).
    // Anything else that does not fit the form throws kErrRequiredValue naming the field.
    static std::optional<TIMESTAMP_STRUCT> ParseNoteTime(const std::string& text,
                                                         const char* field);
    // "hh:mm:ss" of the distance between two times, "00:00:00" when either is missing.
    static std::string ElapsedText(const std::optional<TIMESTAMP_STRUCT>& start,
                                   const std::optional<TIMESTAMP_STRUCT>& stop);

private:
    // Reads the posted note into the record; the note id is the caller's.
    void ReadNote(bool fromUpdate);
    // Stores the note read: a new one (id 0) takes its id.
    void Save();
    void ShowNote();
    void EditNote();
    void AddNote();
    void AddPhoneNote();
    void RequireContactAccess(unsigned char level);
    int FirstSelectedId();
    std::string SelectedIds();

    ContactNote m_note;
    int m_contactId = 0;
    std::string m_display;
    int m_ticketBoxViewId = 0;
    int m_agentBoxId = 0;
    bool m_isPhone = false;
    bool m_addPhone = false;
};
