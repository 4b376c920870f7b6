/*
 * Loading an icon passes straight through to the backend.
 */
#include "platform/Icon.h"

#include "platform/Backend.h"

HICON LoadIcon(int resourceId)
{
    return backend::LoadIconResource(resourceId);
}
