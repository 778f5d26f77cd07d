// CFileMap: a buffer in anonymous mapped memory for request bodies that arrive in pieces,
// so that large uploads stay out of the heap. Re-created (never resized) for a larger body.
#pragma once

#include <cstddef>
#include <cstdint>

class CFileMap {
public:
    // Bodies above this many bytes are refused; the host's own limit is normally lower.
    static constexpr uint32_t kMaxSize = 1u << 30;

    CFileMap() = default;
    ~CFileMap() { Close(); }
    CFileMap(const CFileMap&) = delete;
    CFileMap& operator=(const CFileMap&) = delete;
    CFileMap(CFileMap&& other) noexcept;
    CFileMap& operator=(CFileMap&& other) noexcept;

    // Discards the current section and maps a new one of exactly `size` bytes. `protection`
    // takes the PROT_* bits (PAGE_READWRITE maps to read and write). Throws kErrFormat;
    // the buffer is empty afterwards.
    void Create(uint32_t size, int protection);
    // Releases the section; harmless when empty.
    void Close();

    unsigned char* view = nullptr;
    uint32_t size = 0;
};

// The page protection the request object asks for.
constexpr int PAGE_READWRITE = 0x3;
