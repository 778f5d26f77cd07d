// Reading the target row and action of an administration page request.
#include "pages/framework/AdminRequest.h"

#include "foundation/ORVString.h"
#include "runtime/ISAPIData.h"

AdminTarget_t ReadAdminTarget(const CISAPIData& request) {
    AdminTarget_t target;
    if (!request.GetURLInt("ID", target.id, true) &&
        !request.GetXMLFormInt("ID", target.id, true)) {
        std::string list;
        if (request.GetFormString("selectId", list, true) ||
            request.GetXMLFormString("selectId", list, true)) {
            CORVString ids(list);
            int first = 0;
            if (ids.GetNextInt(first)) target.id = first;
        }
    }
    if (!request.GetFormString("Action", target.action, true) &&
        !request.GetXMLFormString("Action", target.action, true))
        target.action = "list";
    return target;
}
