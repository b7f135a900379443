/*
 * Hands out the one message object, built on first use.
 */
#include "runtime/app/message.h"

namespace rt {

Message& message()
{
    static Message m;
    return m;
}

} // namespace rt
