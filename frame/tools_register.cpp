#include "frame/frame_register.h"

#include "runtime/app/classregistry.h"

void frame::registerTools(rt::Registrar&)
{
}
