#include "frame/frame_register.h"

#include "runtime/app/classregistry.h"

TARVO_REGISTER(r)
{
    frame::registerMainWindow(r);
    frame::registerTools(r);
    frame::registerUsers(r);
}
