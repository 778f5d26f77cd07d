// The stand-in engine's delivery of the alerts raised through it, as the engine service delivers
// them: later and on a database connection of its own (the page that raised an alert may still
// hold its transaction), to every recipient of the subscription, by the subscription's method.
//
// An alert of the events the system raises once per subscription (14 ticket assigned, 15-17
// outbound approval) names that subscription (its AlertID) as its object; any other event goes
// to every subscription of the event. Recipients are the subscription's agent, or every member
// of its group who is not deleted. Method 1 writes an AlertMsgs row per recipient (subject and
// body split at "|||"); method 2 hands a mail notice to the mail engine (recorded with the other
// notices of the stand-in and logged) for the subscription's address, or else for each
// recipient's default address.
#pragma once

#include <string>

#include "platform/EngineService.h"

class CODBCQuery;

struct RaisedAlert {
    int eventId = 0;
    int objectId = 0;
    std::string text;
};

// Queues the alert and wakes the delivery thread. False when too many alerts wait already (the
// database is unreachable or far behind); the alert is then logged as lost.
bool PostLocalAlert(RaisedAlert alert);
// Returns once every alert posted before the call has been delivered or given up.
void WaitForLocalAlerts();
// Delivers what is queued and ends the delivery thread; a later alert starts it again.
void StopLocalAlerts();

// Writes one message into an agent's alert inbox, not yet viewed, on the caller's connection:
// every alert the engine leaves in an inbox is written here. objectNumber is the row's TicketID:
// the ticket the alert tells of (that of the outbound message for 15-17), for event 11 the stored
// report result. The subject is cut to
// what its column holds.
void WriteAlertMessage(CODBCQuery& q, int eventId, int objectNumber, int agentId,
                       const std::string& subject, const std::string& body);
// Hands a mail to the mail engine: the stand-in records the notice and logs "<kind> to <address>:
// <subject>". The address comes from the database; a line break in it would let a stored value
// add headers to the mail, so such a mail is refused (logged, false returned).
bool SendEngineMail(EngineNotice notice, const std::string& kind, const std::string& subject);
