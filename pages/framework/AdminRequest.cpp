// Reading the target row and action of an administration page request.
#include "pages/framework/AdminRequest.h"

#include <vector>

#include "pages/framework/FormIdList.h"
#include "runtime/ISAPIData.h"

AdminTarget_t ReadAdminTarget(const CISAPIData& request) {
    AdminTarget_t target;
    if (!request.GetURLInt("ID", target.id, true) &&
        !request.GetXMLFormInt("ID", target.id, true)) {
        std::string list;
        if (request.GetFormString("selectId", list, true) ||
            request.GetXMLFormString("selectId", list, true)) {
            const std::vector<int> ids = ParseFormIdList(list, "selectId");
            if (!ids.empty()) target.id = ids.front();
        }
    }
    if (!request.GetFormString("Action", target.action, true) &&
        !request.GetXMLFormString("Action", target.action, true))
        target.action = "list";
    return target;
}
