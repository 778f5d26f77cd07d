// The private temporary file a report or a stored result is downloaded from as "report.csv".
#pragma once

#include <string>

#include "archive/UniqueFd.h"

struct PageEntry_t;

class CCsvFile {
public:
    // Creates the file (mode 0600) and turns entry into its temporary-file download.
    void Create(PageEntry_t& entry);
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
