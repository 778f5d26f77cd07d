// Reading the target row and action of an administration page request.
#include "pages/framework/AdminRequest.h"

#include <optional>
#include <string>

#include "pages/framework/AdminRequest.sql.h"
#include "pages/framework/FormIdList.h"
#include "runtime/ISAPIData.h"

AdminTarget_t ReadAdminTarget(const CISAPIData& request) {
    const TargetForm form = kTargetForm.Read(request);
    AdminTarget_t target;
    if (form.id)
        target.id = *form.id;
    else if (form.list)
        target.id = FirstFormId(*form.list, "selectId");
    target.action = form.action;
    return target;
}
