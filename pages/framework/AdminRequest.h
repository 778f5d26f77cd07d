// The target row and action of an administration page: every list and editor page of the
// administrators names its row and what to do with it the same way.
#pragma once

#include <string>

class CISAPIData;

struct AdminTarget_t {
    int id = 0;
    std::string action;
};

// The id from the URL "ID", else the XML-form "ID", else the first id of the comma list
// "selectId" (ordinary form, else XML form; a damaged list throws kErrInvalid), else 0; the action
// from the ordinary form field "Action", else the XML-form field, else "list".
AdminTarget_t ReadAdminTarget(const CISAPIData& request);
