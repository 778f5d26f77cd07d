// CTicket: the pages' view of one ticket, over the domain ticket (domain/Ticket.h) of the page's
// agent. It keeps the ticket's row as the record the pages read and set, hands it to each domain
// operation and takes back what the operation left, and writes the ticket's XML. The rules are
// all the domain ticket's.
#pragma once

#include <optional>
#include <string>

#include "db/records/Records.h"
#include "domain/Ticket.h"
#include "pages/framework/XMLDataClass.h"

class CORVException;

class CTicket : public CXMLDataClass, public TTickets {
public:
    using Switch = domain::CTicket::Switch;
    static constexpr Switch kSwitchAgentActivity = domain::CTicket::kSwitchAgentActivity;
    static constexpr Switch kSwitchTicketRestore = domain::CTicket::kSwitchTicketRestore;

    // ticketId 0 stands for a ticket still to be created (Insert). Reads the switches.
    CTicket(CISAPIData* request, int ticketId);
    // The domain ticket releases a lock still held unless keep-lock is set; never throws.
    ~CTicket() override;

    // Never registered as a page.
    int Run(PageEntry_t& entry) override;

    // The domain ticket's operations (domain/Ticket.h), on the record's values.
    unsigned char Query();
    void QueryBoxAndOwner(int& ticketBoxId, int& ownerId);
    unsigned char RequireRead(bool reRead);
    unsigned char RequireEdit(bool reRead);
    unsigned char RequireDelete(bool reRead);
    unsigned char AccessLevel() const { return m_ticket.AccessLevel(); }
    std::optional<domain::TicketRow> ReadRow();

    // Adds the "Ticket" element as a child of the page document's current element.
    void GenerateXML();

    bool IsSwitchOn(Switch which) const { return m_ticket.IsSwitchOn(which); }
    bool IsActivityEnabled(int activityId) const { return m_ticket.IsActivityEnabled(activityId); }
    void LogAgentActivity(int agentId, int activityId, int id1, int id2, int id3,
                          const char* data1 = "", const char* data2 = "");

    void GetTicketLabel(const CORVException& caught, std::string& out);
    void GetSubject(std::string& out);

    void Lock(bool requireEdit);
    void Unlock(bool force);
    int ForceUnlock();
    int LockCount() const { return m_ticket.LockCount(); }
    void SetKeepLock(bool keep) { m_ticket.SetKeepLock(keep); }
    bool KeepLock() const { return m_ticket.KeepLock(); }

    void Open(bool writeHistory);
    void Close();
    void OnHold();
    void OnHold7();
    void Escalate();
    void SetState(int stateId);

    void SetPriority(int priorityId);
    void SetTicketBox(int ticketBoxId);
    void SetTicketCategory(int categoryId);
    void Reassign(int newOwnerId);
    // What the holder set in m_UseTickler and m_TicklerDateToReopen, or m_FolderID.
    void SetTickler();
    void ClearTickler();
    void SetFolder();

    bool Merge(int destinationTicketId, bool requireEdit);
    void Delete(bool checkRights);
    bool Restore();
    void LogRestored();
    int Insert();
    int GetMessageCount(bool requireRead);
    int GetNoteCount();

    static int OpenPeriodMinutes(long long seconds) {
        return domain::CTicket::OpenPeriodMinutes(seconds);
    }

    // The raw record statements would bypass locking and history.
    int Update(CODBCQuery&) = delete;

private:
    // The record's values into the domain ticket, and back; Synced runs an operation between
    // the two, taking back what it left also when it throws.
    void Push();
    void Pull();
    template <class Operation>
    auto Synced(Operation&& operation) -> decltype(operation());

    domain::CTicket m_ticket;
};
