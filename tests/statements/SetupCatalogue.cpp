// The setup program's statements, entered in this program's catalogue too, so that the catalogue
// test prepares them with the rest.
#include "setup/DemoData.sql.h"
#include "setup/Setup.sql.h"
