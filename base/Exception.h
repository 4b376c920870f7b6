#pragma once
// The framework's exception family. Plain C++ so that the time value, which raises these, stays
// free of the toolkit. Thrown by value, caught by reference.

#include "base/SystemMessage.h" // SystemMessageText, the texts of COleException

#include <cstdint>
#include <string>

using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);

class CException {
public:
    virtual ~CException() = default;
    // The text the framework shows for this failure; empty when the failure has none of its own.
    [[nodiscard]] virtual std::u16string GetErrorMessage() const { return {}; }

protected:
    CException() = default;
    CException(const CException&) = default;
    CException& operator=(const CException&) = default;
};

// Raised by the exchange after it has already told the user; whoever catches it stays silent.
class CUserException final : public CException { };

class CMemoryException final : public CException {
public:
    [[nodiscard]] std::u16string GetErrorMessage() const override;
};

class COleException final : public CException {
public:
    explicit COleException(HRESULT sc)
        : m_sc(sc)
    {
    }
    [[nodiscard]] HRESULT GetCode() const { return m_sc; }
    [[nodiscard]] std::u16string GetErrorMessage() const override;

private:
    HRESULT m_sc;
};

// E_OUTOFMEMORY becomes CMemoryException, every other code a COleException carrying it.
[[noreturn]] void ThrowFailureCode(HRESULT sc);
