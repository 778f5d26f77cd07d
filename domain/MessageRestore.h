// Bringing trashed messages back. A message whose ticket is in the trash brings the ticket back
// through the ticket's own restore, so that a ticket leaves the trash one way only, with its
// history and activity rows, whichever of its items the administrator picked.
#pragma once

#include <vector>

namespace domain {

class CActor;

// Those of ids (inbound or outbound message ids) that are in the trash come back: first the
// trashed tickets among theirs (domain::CTicket::Restore, which needs the delete level on the
// box), then the messages themselves; the history rows that told of their removal go, and each
// ticket's contacts are rebuilt. Ids not in the trash are left alone.
void RestoreMessages(CActor& actor, bool inbound, const std::vector<int>& ids);

}  // namespace domain
