/*
 * Maps string ids to literals, so the returned views never expire.
 */
#include "res/StringTable.h"

#include "res/resource.h"

std::u16string_view LoadStringResource(int id)
{
    switch (id) {
    case IDS_ABOUTBOX:
        return u"关于 Velkor(&A)...";
    default:
        return {};
    }
}
