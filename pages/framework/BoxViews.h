// The ticket boxes in an agent's left pane start as the boxes he may read: a new agent is given a
// view of each, a new box is shown to each agent who may read it, and so is a box to the agents
// its new rights let read it. Agents narrow the set themselves afterwards (Preferences, Ticket
// boxes); nothing here ever takes a view away. Each runs on the caller's connection inside the
// caller's transaction.
#pragma once

#include <vector>

class CODBCConn;

// Adds a ticket-box view for every pair of agent and box that has none, where the agent is an
// administrator or holds at least view access on the box. agentId or boxId 0 stands for every
// live agent or every box.
void GiveViewsOfReadableBoxes(CODBCConn& db, int agentId, int boxId);

// The live agents who may read the box, in id order.
std::vector<int> BoxReaders(CODBCConn& db, int boxId);

// Adds a view of the box for each of its readers now who was not among readersBefore.
void GiveViewsToNewReaders(CODBCConn& db, int boxId, const std::vector<int>& readersBefore);
