// Reading an archive file: whole ranges at an offset, and a window read ahead for the many
// small records a restore reads one after another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Reads length bytes at offset, through short reads and interruptions. False on an error, or
// with *gotNothing set when the file ends first.
bool ReadAll(int fd, void* buffer, size_t length, uint64_t offset, bool* gotNothing);

// A stretch of a file read in one call. A restore reads an archive's record headers and records
// in file order, mostly a few hundred bytes each: one read of the window serves hundreds of them
// instead of one system call each. Only for a file that nobody writes while it is read.
class CReadWindow {
public:
    // Forgets what was read (another file, or the same one opened again).
    void Reset() { m_size = 0; }
    // As ReadAll, from the window where it holds the range; otherwise the window moves to offset
    // first. A range past fileSize, or too large for the window, is read directly.
    bool Read(int fd, uint64_t fileSize, void* buffer, size_t length, uint64_t offset,
              bool* gotNothing);

private:
    std::vector<unsigned char> m_bytes;
    uint64_t m_from = 0;
    size_t m_size = 0;
};
