// The private file a report or a stored result is written to as CSV: the temporary file it is
// downloaded from as "report.csv", or a stored result's file in the report folder.
#pragma once

#include <string>

#include "archive/UniqueFd.h"

struct PageEntry_t;

class CCsvFile {
public:
    // Creates the file (mode 0600) and turns entry into its temporary-file download.
    void Create(PageEntry_t& entry);
    // Creates a new file (mode 0600) in the folder, named prefix, six unique characters and
    // suffix; false (errno set) when the folder does not take it.
    bool CreateIn(const std::string& folder, const std::string& prefix, const std::string& suffix);
    // Appends text; nothing happens while no file is open.
    void Write(const std::string& text);
    void Close();
    // Removes the file of a failed run: the runtime answers with its error page instead, and
    // nothing half-written is ever sent.
    void Discard();

    bool IsCreated() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }

private:
    CUniqueFd m_fd;
    std::string m_path;
};
