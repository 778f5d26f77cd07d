// CQuarantinePage: the administrator page "quarantine": the attachments the virus scanner put
// aside, page by page, and the actions on them: delete, repair through the engine, or restore
// into the dated attachment folders.
#pragma once

#include "pages/framework/PagedList.h"

class CQuarantinePage : public CPagedList {
public:
    explicit CQuarantinePage(CISAPIData* request);

    int Run(PageEntry_t& entry) override;

private:
    void ListFiles();
};
