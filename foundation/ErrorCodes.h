// The codes the system's errors carry, in one table. A throw names its code here; the texts shown
// with a code are numbered texts (platform/texts.txt) or the thrower's own message.
#pragma once

enum ErrCode : int {
    // Access rights and objects.
    kErrNoObjectId = 97,      // an object row could not be read back after its insert
    kErrObjectQuery = 114,    // an object could not be looked up
    kErrNoAccessRow = 284,    // an access-control row is missing
    kErrBadObjectType = 727,  // an object type outside the known ones
    kErrAccessDenied = 1283,  // the agent's access level is below the one required

    // Database layer (ODBCError_t).
    kErrDbConnect = 512,             // connecting failed
    kErrDbStatement = 513,           // a statement call failed (bind, execute, fetch)
    kErrDbNoConnectionString = 514,  // "DBLogin" is missing from the configuration
    kErrDbHandle = 515,              // a handle could not be allocated
    kErrDbEnvironment = 516,         // an environment attribute could not be set
    kErrDbOption = 517,              // a connection or time-out option could not be set
    kErrDbStatementOption = 518,     // a statement attribute could not be set
    kErrDbLongData = 520,            // reading a column's data failed
    kErrDbFree = 521,                // freeing statement resources failed
    kErrDbRowCount = 523,            // the row count could not be read
    kErrDbType = 526,                // the configured database type is not supported

    // Foundation.
    kErrStringResource = 522,  // a numbered text could not be found
    kErrSystem = 769,          // a system object (mutex, event, folder) could not be made
    kErrBadDate = 770,         // a date or IP address text could not be read
    kErrInvalid = 771,         // a request or stored value is not valid for the operation
    kErrUnhandled = 772,       // a failure of no known kind
    kErrFormat = 773,          // a text could not be formatted, or its buffer mapped
    kErrTextResource = 774,    // the numbered texts could not be loaded
    kErrLogin = 775,           // the login was abandoned
    kErrLibrary = 797,         // a library failure (configuration helpers, C++ library)

    // Files, attachments and virus scans.
    kErrVirusFound = 1030,    // an infected file was refused
    kErrVirusScan = 1031,     // the virus scanner failed
    kErrUpload = 1032,        // an uploaded file could not be stored
    kErrNoFolder = 1033,      // a configured folder is missing
    kErrNoAttachment = 1034,  // an attachment's file cannot be found

    // Messages.
    kErrMessageDecided = 1041,  // the message was sent or returned already
    kErrSpellCheck = 1796,      // the spelling engine failed

    // Requests and forms.
    kErrMissingUrlParameter = 1536,  // a required URL parameter is missing
    kErrMissingField = 1537,         // a required form field is missing
    kErrBadRequest = 1538,           // the request body could not be read
    kErrTooLong = 1539,              // a value exceeds its maximum length
    kErrConflict = 1540,             // a duplicate, or a row changed or deleted meanwhile
    kErrRequiredValue = 1541,        // a value the form must carry is empty or not chosen
    kErrMaintenance = 1542,          // the database is being maintained: nothing was done
    kErrForeignRequest = 1543,       // a changing request that did not come from these pages

    // Contacts and archives.
    kErrContact = 1792,   // a contact could not be found or stored
    kErrRowCount = 1793,  // a search found more rows than allowed
    kErrArchive = 1797,   // an archived item could not be read or restored

    // Tickets.
    kErrTicketLocked = 1795,  // another agent holds the ticket's edit lock
};
