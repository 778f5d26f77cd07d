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
    if (const std::optional<int> id = form.urlId ? form.urlId : form.xmlId) {
        target.id = *id;
    } else if (const std::optional<std::string>& list =
                   form.formList ? form.formList : form.xmlList) {
        target.id = FirstFormId(*list, "selectId");
    }
    target.action = form.formAction.value_or(form.xmlAction.value_or("list"));
    return target;
}
