// Checks an operating-system account's password through PAM; stands in for the network logon
// of a domain account.
#pragma once

namespace Logon {

// True when PAM accepts the password for the account (authentication and account checks).
// The PAM service is the configuration value "PamService" under the product key, else "login".
// The domain is not used on this platform.
bool CheckSystemAccount(const char* user, const char* domain, const char* password);

}  // namespace Logon
