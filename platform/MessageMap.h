#pragma once
// Message maps: one static table per class binding messages and command notifications to member
// operations. Entries are built from member pointers, so a misspelt handler does not compile. A
// class's table names its base's table; dispatch searches the most derived table first.

#include "platform/WinTypes.h"

#include <span>

struct Message {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    UINT keyState = 0; // MK_* while the message was generated, for key messages
};

class CCmdTarget;
using MessageHandler = LRESULT (*)(CCmdTarget&, const Message&);

struct MessageMapEntry {
    UINT message;
    UINT code; // WM_COMMAND: notification code
    UINT id; // WM_COMMAND: control or command id
    MessageHandler handler;
};

struct MessageMap {
    const MessageMap* (*base)(); // null for the root
    std::span<const MessageMapEntry> entries;
};

namespace message_map_detail {
template <class> struct MemberOf;
template <class C, class R, class... A> struct MemberOf<R (C::*)(A...)> {
    using type = C;
};
template <auto F> using ClassOf = typename MemberOf<decltype(F)>::type;
} // namespace message_map_detail

// WM_COMMAND from control or menu `id` with notification `code`: void Handler().
template <auto F> constexpr MessageMapEntry OnCommandEntry(UINT id, UINT code = BN_CLICKED)
{
    using C = message_map_detail::ClassOf<F>;
    return {WM_COMMAND, code, id, [](CCmdTarget& target, const Message&) -> LRESULT {
                (static_cast<C&>(target).*F)();
                return 0;
            }};
}

// WM_SYSCOMMAND: void Handler(UINT id, LPARAM position).
template <auto F> constexpr MessageMapEntry OnSysCommandEntry()
{
    using C = message_map_detail::ClassOf<F>;
    return {WM_SYSCOMMAND, 0, 0, [](CCmdTarget& target, const Message& m) -> LRESULT {
                (static_cast<C&>(target).*F)(static_cast<UINT>(m.wParam), m.lParam);
                return 0;
            }};
}

// WM_PAINT and other argument-less notifications: void Handler().
template <UINT Msg, auto F> constexpr MessageMapEntry OnMessageEntry()
{
    using C = message_map_detail::ClassOf<F>;
    return {Msg, 0, 0, [](CCmdTarget& target, const Message&) -> LRESULT {
                (static_cast<C&>(target).*F)();
                return 0;
            }};
}

// WM_QUERYDRAGICON: HICON Handler().
template <auto F> constexpr MessageMapEntry OnQueryDragIconEntry()
{
    using C = message_map_detail::ClassOf<F>;
    return {WM_QUERYDRAGICON, 0, 0, [](CCmdTarget& target, const Message&) -> LRESULT {
                return reinterpret_cast<LRESULT>((static_cast<C&>(target).*F)());
            }};
}

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Runs the first matching entry, most derived table first. False when no table has one.
    bool DispatchToMap(const Message& message, LRESULT& result);

    static const MessageMap* GetThisMessageMap();

protected:
    CCmdTarget() = default;
    [[nodiscard]] virtual const MessageMap* GetMessageMap() const { return GetThisMessageMap(); }
};
