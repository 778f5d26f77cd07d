// PAM conversation that answers the password prompt with the given password and nothing else.
#include "platform/Logon.h"

#include <security/pam_appl.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/Registry.h"

namespace {

int Converse(int count, const struct pam_message** messages, struct pam_response** responses,
             void* data) {
    if (count <= 0) return PAM_CONV_ERR;
    auto* replies = static_cast<pam_response*>(std::calloc(count, sizeof(pam_response)));
    if (!replies) return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        const int style = messages[i]->msg_style;
        if (style == PAM_PROMPT_ECHO_OFF || style == PAM_PROMPT_ECHO_ON) {
            replies[i].resp = strdup(static_cast<const char*>(data));
            if (!replies[i].resp) {
                for (int j = 0; j < i; ++j) std::free(replies[j].resp);
                std::free(replies);
                return PAM_BUF_ERR;
            }
        }
    }
    *responses = replies;
    return PAM_SUCCESS;
}

// Modules ask for a pause after a failure (two seconds and more from pam_unix); taking the
// pause over, and leaving it out, lets the login page give every refusal one cost of its own,
// so that the time of an answer does not tell which kind of account a name belongs to.
void NoFailDelay(int, unsigned, void*) {}

}  // namespace

namespace Logon {

bool CheckSystemAccount(const char* user, const char* /*domain*/, const char* password) {
    if (!user || !*user || !password) return false;
    std::string service = "login";
    std::string configured;
    if (RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "PamService", configured) == 0 &&
        !configured.empty())
        service = configured;
    pam_conv conversation{&Converse, const_cast<char*>(password)};
    pam_handle_t* handle = nullptr;
    if (pam_start(service.c_str(), user, &conversation, &handle) != PAM_SUCCESS) return false;
    void (*noDelay)(int, unsigned, void*) = &NoFailDelay;
    pam_set_item(handle, PAM_FAIL_DELAY, reinterpret_cast<const void*>(noDelay));
    int result = pam_authenticate(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
    if (result == PAM_SUCCESS) result = pam_acct_mgmt(handle, PAM_SILENT);
    pam_end(handle, result);
    return result == PAM_SUCCESS;
}

}  // namespace Logon
