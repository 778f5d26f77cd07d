// The SQLite connections of this process read a database file through one read-only map of it,
// which a commit leaves in place.
//
// SQLite maps the file for each connection by itself, and in WAL mode a connection unmaps its
// whole map as soon as it sees that another one has committed: each worker then faulted its
// gigabytes in again after every write of the help desk, and read what lay beyond SQLite's 2 GB
// limit into a page cache the next commit emptied. Here the process maps each database file once,
// as far as the connections' "PRAGMA mmap_size" asks, and keeps the map until the last
// connection of that file closes; SQLite's own locking still decides which pages a connection
// may read, so a map that outlives a commit shows each reader the pages of its snapshot.
//
// Usage: InstallSqliteSharedMap() before the process's first SQLite connection (it makes the
// map the default way SQLite opens files in the process, the ODBC driver's connections too),
// then "PRAGMA mmap_size=<bytes>" on each connection; 0 reads through the file as before.
#pragma once

// Registers the file layer as SQLite's default, once per process. False when the library
// refused it (connections then map as SQLite does by itself).
bool InstallSqliteSharedMap();
