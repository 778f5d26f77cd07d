// The categories each agent may see tickets of (AgentTicketCategories), kept in step with the
// rights administrators set: every change of rights, group memberships, categories or agents
// rewrites them in the transaction that made the change.
#pragma once

class CODBCConn;

// Rewrites the rows of one agent, or of every agent when agentId is 0: the categories on which
// the agent holds at least view access through his own or his groups' rights, on the category
// itself or, where the category uses default rights, on the categories' default object; every
// category for administrators. Runs on the caller's connection inside the caller's transaction.
void RefreshAgentTicketCategories(CODBCConn& db, int agentId = 0);
