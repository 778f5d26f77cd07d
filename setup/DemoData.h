// Demo content for a new installation: ticket boxes, contacts, tickets with their messages,
// contacts and history, in any volume (small for a first look, millions for benchmarks).
#pragma once

class CODBCQuery;

struct DemoDataResult {
    int tickets = 0;
    int contacts = 0;
    int messages = 0;
    double seconds = 0;
};

// Adds `tickets` tickets (and about a tenth as many contacts) after the rows already there.
// Rows are written in transactions of a few thousand; database errors propagate.
DemoDataResult AddDemoData(CODBCQuery& query, int tickets);
